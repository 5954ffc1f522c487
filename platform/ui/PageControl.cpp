/*
 * Keeps a current page within a page count and lays out, draws and tracks taps on a centred row of
 * dots. The dot size gives the row's width, and rectForPage places each dot from that; draw and
 * endTracking both use it, so taps are judged against what is drawn. Setting the page in code
 * sends no event, while a tap that moves it does.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace ui {

PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    numberOfPages_ = std::max(0, pages);
    // Clamps the current page to the new count: on page 4, a change to 3 pages leaves page 2.
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
}

bool PageControl::isEffectivelyHidden() const {
    return isHidden() || (hidesForSinglePage_ && numberOfPages_ <= 1);
}

// One size covers both images, so the dots stay put whichever of them is current.
Size PageControl::dotSize() const {
    Size s{kDotSize, kDotSize};
    for (auto& image : {pageIndicatorImage, currentPageIndicatorImage}) {
        if (!image) continue;
        s.width = std::max(s.width, image->size().width);
        s.height = std::max(s.height, image->size().height);
    }
    return s;
}

Size PageControl::sizeForNumberOfPages(int pages) const {
    const Size d = dotSize();
    // Three 7-point dots with two gaps of 9 make 3 * 7 + 2 * 9 = 39.
    return {pages > 0 ? pages * d.width + (pages - 1) * kDotSpacing : 0, 37};
}

Rect PageControl::rectForPage(int page) const {
    const Size d = dotSize();
    const double total = sizeForNumberOfPages(numberOfPages_).width;
    const Rect b = bounds();
    // With 39 points of dots centred on x = 160 the row starts at 140.5, and page 1 at 140.5 + 16
    // = 156.5.
    const double x0 = b.midX() - total / 2;
    return Rect::make(x0 + page * (d.width + kDotSpacing), b.midY() - d.height / 2, d.width, d.height);
}

std::shared_ptr<View> PageControl::hitTest(Point point) {
    if (isEffectivelyHidden()) return nullptr;
    return Control::hitTest(point);
}

void PageControl::endTracking(const Touch& touch) {
    if (!isTouchInside() || numberOfPages_ <= 1) return;
    const double x = touch.locationInView(this).x;
    const Rect current = rectForPage(currentPage_);
    int page = currentPage_;
    if (x < current.minX())
        page = currentPage_ - 1;
    else if (x >= current.maxX())
        page = currentPage_ + 1;
    // A tap past either end clamps back to the current page, which then returns without an event,
    // as does a tap on the current dot itself.
    page = std::clamp(page, 0, numberOfPages_ - 1);
    if (page == currentPage_) return;
    currentPage_ = page;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::draw(Canvas& canvas, const Rect& rect) const {
    if (isEffectivelyHidden()) return;
    for (int i = 0; i < numberOfPages_; ++i) {
        const bool current = i == currentPage_;
        const Rect r = rectForPage(i);
        const auto& image = current ? currentPageIndicatorImage : pageIndicatorImage;
        if (image) {
            canvas.drawImage(*image, r, ContentMode::Center);
            continue;
        }
        const Color c = current ? currentPageIndicatorTintColor.value_or(Color::white())
                                : pageIndicatorTintColor.value_or(Color::white(1, 0.2));
        canvas.fillEllipse(Rect::make(r.midX() - kDotSize / 2, r.midY() - kDotSize / 2, kDotSize, kDotSize),
                           c);
    }
}

}  // namespace ui
