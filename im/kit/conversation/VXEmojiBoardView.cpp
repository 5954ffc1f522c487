/*
 * Builds a board of emoji keys in horizontal pages and passes taps on keys and on the send button
 * to its delegate. The constructor reads the emoji list, build works out the grid from the board's
 * width, and only then are views made, since their sizes and page counts depend on that grid. Keys
 * are made two pages at a time, at first in build and later when a drag begins, with
 * emojiLoadedPage_ counting the pages done. The page control and the scroll view move each other,
 * so both show the same page.
 */
#include "im/kit/conversation/VXEmojiBoardView.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "im/kit/conversation/VXBoardPlacement.h"
#include "im/kit/conversation/VXEmojiPageControl.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Bundle.h"
#include "platform/base/PropertyList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

// The emoji of "Emoji.plist": an array of texts. Missing or unreadable, nullopt; entries that
// are no text are left out, so that a damaged list still shows what it can.
std::optional<std::vector<std::string>> readEmojiList() {
    const auto path = base::Bundle::main().pathForResource("Emoji.plist");
    if (!path) return std::nullopt;
    const auto list = base::readPropertyList(*path);
    if (!list || !list->is_array()) {
        std::fprintf(stderr, "Emoji.plist is no list of emoji\n");
        return std::nullopt;
    }
    std::vector<std::string> emoji;
    for (const auto& item : *list)
        if (item.is_string()) emoji.push_back(item.get<std::string>());
    return emoji;
}

std::shared_ptr<ui::View> line(ui::Rect frame, int grey) {
    auto view = std::make_shared<ui::View>(frame);
    view->setBackgroundColor(ui::Color::rgb255(grey, grey, grey));
    return view;
}

}  // namespace

// The scroll view's delegate is a weak pointer to the board, which exists only after make_shared
// has returned, so it cannot be set in the constructor. It comes after build because build creates
// the scroll view.
std::shared_ptr<VXEmojiBoardView> VXEmojiBoardView::make(ui::Rect frame) {
    auto board = std::make_shared<VXEmojiBoardView>(Passkey(), frame);
    board->build();
    board->emojiBackgroundView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(board));
    return board;
}

VXEmojiBoardView::VXEmojiBoardView(Passkey, ui::Rect frame)
    : ui::View(frame), faceEmojiArray_(readEmojiList()) {}

void VXEmojiBoardView::build() {
    // Must come first: the content size, the page control and the keys all use the values set
    // here.
    generateDefaultLayoutParameters();
    const double width = frame().width();
    setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    emojiBackgroundView_ = std::make_shared<ui::ScrollView>(ui::Rect::make(0, 0, width, kPagingAreaHeight));
    emojiBackgroundView_->setBackgroundColor(ui::Color::rgb255(250, 250, 250));
    emojiBackgroundView_->setPagingEnabled(true);
    emojiBackgroundView_->setContentSize({emojiTotalPage_ * width, kPagingAreaHeight});
    emojiBackgroundView_->showsHorizontalScrollIndicator = false;
    emojiBackgroundView_->showsVerticalScrollIndicator = false;
    addSubview(emojiBackgroundView_);
    addSubview(line(ui::Rect::make(0, 0, width, 1), 220));
    loadLabelView();
    layoutIfNeeded();
}

void VXEmojiBoardView::generateDefaultLayoutParameters() {
    const int width = std::max(0, static_cast<int>(frame().width()));
    emojiSpanHorizontal_ = kPitch;
    emojiSpanVertial_ = kPitch;
    emojiRow_ = kRows;
    emojiMariginHorizontalMin_ = 6;
    emojiTotal_ = faceEmojiArray_ ? static_cast<int>(faceEmojiArray_->size()) : 0;

    const int pitch = static_cast<int>(emojiSpanVertial_);
    // As an illustration, a pitch of 44 in a width of 320 gives 7 columns with 12 left over, which
    // stands. A width of 319 leaves 11, so one column goes: 6 columns, 55 left over and a margin
    // of 27 after the halving below.
    emojiColumn_ = width / pitch;
    int leftover = width % pitch;
    // Keep at least 12 points of margin: a column goes when less would be left over.
    if (leftover <= 11) {
        --emojiColumn_;
        leftover += pitch;
    }
    if (emojiColumn_ < 1) {
        // Narrower than one column: no keys and no pages, rather than a grid of no columns.
        emojiColumn_ = 0;
        emojiMaxCountPerPage_ = 0;
        emojiTotalPage_ = 0;
        return;
    }
    // One place on each page is kept for the delete key: 7 columns in 3 rows would hold 20 emoji.
    emojiMaxCountPerPage_ = emojiColumn_ * emojiRow_ - 1;
    emojiMariginHorizontalMin_ = leftover / 2;
    // Rounds up so that a part-filled last page counts: 45 emoji at 20 a page make 3 pages, and an
    // empty list makes none.
    emojiTotalPage_ = emojiTotal_ / emojiMaxCountPerPage_ + (emojiTotal_ % emojiMaxCountPerPage_ ? 1 : 0);
}

void VXEmojiBoardView::loadLabelView() {
    const ui::Rect frame = this->frame();
    loadEmojiViewPartly();

    pageControl_ = std::make_shared<VXEmojiPageControl>(ui::Rect::make(0, 158, frame.width(), 5));
    pageControl_->setNumberOfPages(emojiTotalPage_);
    pageControl_->setCurrentPage(0);
    // A change made on the page control scrolls the emoji; scrollViewDidEndDecelerating does the
    // reverse after a swipe.
    pageControl_->addTarget(this, ui::ControlEventValueChanged, [this](ui::Control& control) {
        pageTurn(static_cast<ui::PageControl&>(control));
    });
    addSubview(pageControl_);
    addSubview(line(ui::Rect::make(0, kPagingAreaHeight, frame.width(), 1), 191));

    sendButton_ =
        ui::Button::make(ui::ButtonType::Custom,
                         ui::Rect::make(frame.width() - kSendButtonWidth, frame.height() - kSendButtonHeight,
                                        kSendButtonWidth, kSendButtonHeight));
    sendButton_->setBackgroundImage(VXKitUtility::imageNamed("emoji_btn_send_bg", kVexaroResourceBundle));
    sendButton_->setTitle(base::Bundle::main().localizedStringForKey("Send", "VexaroKit"));
    sendButton_->addTarget(this, ui::ControlEventTouchUpInside, [this](ui::Control& control) {
        sendBtnHandle(static_cast<ui::Button&>(control));
    });
    addSubview(sendButton_);
}

void VXEmojiBoardView::addKey(const std::shared_ptr<ui::Button>& key, ui::Rect frame) {
    key->setFrame(frame);
    key->titleLabel()->setFont(ui::Font::systemFont(32));
    // Our emoji font draws a little wider than the phone's: shrink a glyph into its key rather
    // than cut it to an ellipsis.
    key->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    key->titleLabel()->setMinimumScaleFactor(0.5);
    key->setBackgroundColor(ui::Color::clear());
    key->addTarget(this, ui::ControlEventTouchUpInside,
                   [this](ui::Control& control) { emojiBtnHandle(static_cast<ui::Button&>(control)); });
    emojiBackgroundView_->addSubview(key);
}

// Adds the next two pages after those already made. With 45 emoji at 20 a page, the first call
// makes keys 0 to 39 and counts 2 pages, the second makes 40 to 44 and counts 3, and a third
// starts at 60, past the end, and adds nothing. No key is made twice.
void VXEmojiBoardView::loadEmojiViewPartly() {
    const int perPage = emojiMaxCountPerPage_;
    const int columns = emojiColumn_;
    // Without a grid the divisions below would be by zero, and without a list there is nothing to
    // show.
    if (perPage < 1 || columns < 1 || !faceEmojiArray_) return;
    const int start = emojiLoadedPage_ * perPage;
    const int end = std::min(emojiTotal_, (emojiLoadedPage_ + 2) * perPage);
    const float width = static_cast<float>(std::max(0, static_cast<int>(frame().width())));
    const float margin = static_cast<float>(emojiMariginHorizontalMin_);
    for (int i = start; i < end; ++i) {
        const int page = i / perPage;
        const int k = i % perPage;
        // Places fill row by row within a page. With 20 a page and 7 columns, emoji 27 is place 7
        // of page 1, so it stands in column 0 of row 1, shifted right by one page width.
        const int column = k % columns;
        const int row = k / columns;
        const float x = margin + column * static_cast<float>(emojiSpanHorizontal_) + 4 + page * width;
        const float y = row * static_cast<float>(emojiSpanVertial_) + 16;
        auto key = ui::Button::make(ui::ButtonType::Custom);
        key->setTitle((*faceEmojiArray_)[i]);
        addKey(key, ui::Rect::make(x, y, kKeySize, kKeySize));

        // The delete key closes a full page, or the last page after its last emoji, on that
        // emoji's row at the page's right edge.
        if ((i + 1) % perPage == 0 || i + 1 == emojiTotal_) {
            // The delete key shares the emoji keys' handler and gets no title, which is all that
            // sets it apart when the delegate is called.
            auto erase = ui::Button::make(ui::ButtonType::Custom);
            erase->setBackgroundImage(VXKitUtility::imageNamed("emoji_btn_delete", kVexaroResourceBundle));
            addKey(erase, ui::Rect::make(width - margin - kPitch + page * width, y + 6, kKeySize, 23));
        }
        // A count of pages, not an index, so the next call starts right after the last page made.
        emojiLoadedPage_ = std::max(emojiLoadedPage_, page + 1);
    }
    // Keys made on a drag come after the screen's layout pass: they place their titles now.
    emojiBackgroundView_->layoutIfNeeded();
}

// The delegate is held weakly; once it is gone, taps do nothing.
void VXEmojiBoardView::emojiBtnHandle(ui::Button& button) {
    if (auto d = delegate.lock()) d->didTouchEmojiView(*this, button.titleForState(ui::ControlStateNormal));
}

void VXEmojiBoardView::sendBtnHandle(ui::Button& button) {
    if (auto d = delegate.lock()) d->didSendButtonEvent(*this, button);
}

void VXEmojiBoardView::pageTurn(ui::PageControl& pageControl) {
    const ui::Rect area = emojiBackgroundView_->frame();
    emojiBackgroundView_->scrollRectToVisible(
        ui::Rect::make(area.width() * pageControl.currentPage(), 0, area.width(), area.height()), true);
}

void VXEmojiBoardView::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Loading as the drag starts puts the next pages in place before the swipe comes to rest on
    // them.
    loadEmojiViewPartly();
}

void VXEmojiBoardView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double width = scrollView.frame().width();
    // A view without width would make the division below meaningless.
    if (width <= 0) return;
    // Paging stops on whole pages, so an offset of 640 in a width of 320 gives page 2.
    pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

double VXEmojiBoardView::getBoardViewBottonOriginY() {
    return VXBoardPlacement::bottomOriginY();
}

// Showing or hiding also moves the board: the new frame is worked out from the current one and the
// wanted state before the base class changes visibility.
void VXEmojiBoardView::setHidden(bool hidden) {
    setFrame(VXBoardPlacement::frame(frame(), hidden));
    ui::View::setHidden(hidden);
}
