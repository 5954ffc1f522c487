#include "Classes/Community/KQZhuanfaZanView.h"

#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

std::shared_ptr<ui::View> buildZhuanfaZanNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto line = std::make_shared<KQZhuanfaZanView>(ui::Rect::make(0, 0, width, 25));
    line->setClipsToBounds(true);
    auto icon = std::make_shared<ui::ImageView>(ui::Rect::make(KQZhuanfaZanView::kTextX - 26, 5, 15, 15));
    icon->setAccessibilityLabel("leftImage");
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    line->addSubview(icon);
    line->leftImage = icon;
    auto text = std::make_shared<KQStatusTextView>(
        ui::Rect::make(KQZhuanfaZanView::kTextX, 0, width - KQZhuanfaZanView::kTextX - 12, 25));
    text->setAccessibilityLabel("textView");
    line->addSubview(text);
    line->textView = text;
    line->setIsZan(false);
    return line;
}

}  // namespace

void KQZhuanfaZanView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildZhuanfaZanNib);
}

void KQZhuanfaZanView::setIsZan(bool isZan) {
    isZan_ = isZan;
    if (auto icon = leftImage.lock()) icon->setImage(ui::Image::named(iconName()));
}

void KQZhuanfaZanView::setAttStr(std::optional<ui::AttributedString> attStr) {
    attStr_ = std::move(attStr);
    if (auto text = textView.lock()) text->setAttributedText(attStr_);
}

void KQZhuanfaZanView::layoutSubviews() {
    // The layout measured the line at the line's full width (the text view's padding takes back
    // its 5-point insets), so it wraps here where it wrapped there; what runs past the screen's
    // edge is cut rather than wrapped into the row below.
    if (auto text = textView.lock())
        text->setFrame(ui::Rect::make(kTextX, 2, bounds().width() - 10, bounds().height() - 2));
}

void KQZhuanfaZanView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    layoutSubviews();
}
