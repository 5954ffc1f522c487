/*
 * Builds a paging carousel and keeps three things in step: the page buttons in the scroll view,
 * the page control's current page and the rotation timer. The page control holds the current
 * index. A timer step or a tap on the dots changes it and pageChanged() scrolls to match, while a
 * swipe goes the other way and writes the settled offset back into it. setPageCount() rebuilds the
 * pages and restarts the timer, and dragging stops the timer until the finger lifts. The subviews
 * are owned by the view tree and held here only weakly, so methods check them before use.
 */
#include "Classes/Kit/widgets/KQHomeCarousel.h"

#include <cmath>

#include "Classes/Kit/widgets/KQRotationTimer.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"

namespace {

constexpr double kPageControlHeight = 20;

// A page: its image fills it, cut to its shape.
class CarouselPage : public ui::Button {
  public:
    using ui::Button::Button;
    std::string className() const override { return "CarouselPage"; }
    ui::Rect imageRectForContentRect(const ui::Rect& content) const override { return content; }

    static std::shared_ptr<CarouselPage> make(ui::Rect frame) {
        auto page = std::make_shared<CarouselPage>(frame);
        page->titleLabel();
        auto image = page->imageView();
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        page->adjustsImageWhenHighlighted = false;
        return page;
    }
};

}  // namespace

// Makes a bare view without scroll view or dots; until make() adds them, setPageCount() lays out
// nothing.
KQHomeCarousel::KQHomeCarousel(ui::Rect frame) : ui::View(frame) {}

// Defined here, where KQRotationTimer is a complete type, as the unique_ptr member needs for its
// deletion.
KQHomeCarousel::~KQHomeCarousel() = default;

// A factory rather than constructor work, because the delegate and the weak capture below need a
// shared_ptr that already owns the carousel.
std::shared_ptr<KQHomeCarousel> KQHomeCarousel::make(ui::Rect frame) {
    auto carousel = std::make_shared<KQHomeCarousel>(frame);
    carousel->setClipsToBounds(true);
    carousel->setBackgroundColor(ui::Color::groupTableViewBackground());

    auto scroll = std::make_shared<ui::ScrollView>(carousel->bounds());
    scroll->setAccessibilityLabel("headerScrollView");
    scroll->setPagingEnabled(true);
    scroll->showsHorizontalScrollIndicator = false;
    scroll->showsVerticalScrollIndicator = false;
    scroll->setBounces(false);
    scroll->scrollsToTop = false;
    scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(carousel));
    carousel->addSubview(scroll);
    carousel->scrollView_ = scroll;

    const auto bounds = carousel->bounds();
    auto dots = std::make_shared<ui::PageControl>(
        ui::Rect::make(0, bounds.height() - kPageControlHeight, bounds.width(), kPageControlHeight));
    dots->setAccessibilityLabel("pageControl");
    dots->setHidesForSinglePage(true);
    dots->currentPageIndicatorTintColor = KQThemeColor();
    std::weak_ptr<KQHomeCarousel> weak = carousel;
    // The raw pointer only names the target; the handler reaches the carousel through the weak
    // pointer, so the dots do not keep their own superview alive.
    dots->addTarget(carousel.get(), ui::ControlEventValueChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->pageChanged();
    });
    // Added after the scroll view so that the dots lie over the pages.
    carousel->addSubview(dots);
    carousel->pageControl_ = dots;
    return carousel;
}

// The timer stops before anything else, so no step runs against pages being replaced, and it stays
// stopped on both early returns. A negative count is taken as 0.
void KQHomeCarousel::setPageCount(int count) {
    stopTimer();
    auto scroll = headerScrollView();
    auto dots = pageControl();
    if (!scroll || !dots) return;
    // A load without pages must not leave the old pages (whose records are gone) rotating.
    for (const auto& page : std::vector<std::shared_ptr<ui::View>>(scroll->subviews())) page->removeFromSuperview();
    pageCount_ = std::max(count, 0);
    dots->setNumberOfPages(pageCount_);
    dots->setCurrentPage(0);
    const double width = scroll->bounds().width(), height = scroll->bounds().height();
    scroll->setContentOffset(ui::Point{0, 0});
    scroll->setContentSize(ui::Size{width * pageCount_, height});
    if (pageCount_ == 0) return;

    // Needs the carousel to be owned by a shared_ptr, as make() provides.
    std::weak_ptr<KQHomeCarousel> weak = std::static_pointer_cast<KQHomeCarousel>(shared_from_this());
    for (int i = 0; i < pageCount_; ++i) {
        auto page = CarouselPage::make(ui::Rect::make(width * i, 0, width, height));
        page->setBackgroundColor(ui::Color::groupTableViewBackground());
        // The tag is the page's index: pageButton() searches by it and imageBtnClick() reports it.
        page->setTag(i);
        page->setAccessibilityLabel("carouselPage");
        page->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->imageBtnClick(static_cast<ui::Button&>(sender));
        });
        scroll->addSubview(page);
    }
    startTimer();
}

std::shared_ptr<ui::Button> KQHomeCarousel::pageButton(int index) const {
    auto scroll = headerScrollView();
    if (!scroll) return nullptr;
    // Matches by type and tag instead of position, so a subview that is not a button is passed
    // over.
    for (const auto& view : scroll->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(view);
        if (button && button->tag() == index) return button;
    }
    return nullptr;
}

void KQHomeCarousel::updateTimer() {
    auto dots = pageControl();
    if (!dots || pageCount_ == 0) return;
    // The remainder wraps the index: with 3 pages, page 2 goes to (2 + 1) % 3 = 0. The check above
    // keeps the divisor from being 0.
    dots->setCurrentPage((dots->currentPage() + 1) % pageCount_);
    pageChanged();
}

void KQHomeCarousel::pageChanged() {
    auto scroll = headerScrollView();
    auto dots = pageControl();
    if (!scroll || !dots) return;
    scroll->setContentOffset(ui::Point{dots->currentPage() * scroll->bounds().width(), 0}, true);
}

bool KQHomeCarousel::isRotating() const {
    return timer_ && timer_->isValid();
}

void KQHomeCarousel::startTimer() {
    // Ends a running timer first, so that two never advance the pages together.
    stopTimer();
    timer_ = KQRotationTimer::every(*this, &KQHomeCarousel::updateTimer, base::RunLoopMode::Common);
}

void KQHomeCarousel::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void KQHomeCarousel::imageBtnClick(ui::Button& sender) {
    if (onPageTap) onPageTap(sender.tag());
}

// Without this a timer step could scroll the page away under the finger.
void KQHomeCarousel::scrollViewWillBeginDragging(ui::ScrollView&) {
    stopTimer();
}

void KQHomeCarousel::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    // An empty carousel stays still. The timer restarts whether or not the scroll view goes on
    // decelerating.
    if (pageCount_ > 0) startTimer();
}

void KQHomeCarousel::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    auto dots = pageControl();
    const double width = scrollView.bounds().width();
    if (!dots || width <= 0) return;
    // With pages 375 wide, an offset of 750 gives page 2. The next timer step then continues from
    // the page the user swiped to.
    dots->setCurrentPage(static_cast<int>(std::floor(scrollView.contentOffset().x / width)));
}
