#include "Classes/Kit/widgets/KQTitleButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

// The platform's inset shrinks the rectangle; here an inset only moves it.
ui::Rect keepingSize(const ui::Rect& inset, const ui::EdgeInsets& insets) {
    return ui::Rect::make(inset.x(), inset.y(), inset.width() + insets.left + insets.right,
                          inset.height() + insets.top + insets.bottom);
}

}  // namespace

KQTitleButton::KQTitleButton(ui::Rect frame) : Button(ui::Rect{}, ui::ButtonType::Custom) {
    setFrame(frame);
}

std::shared_ptr<KQTitleButton> KQTitleButton::make(ui::Rect frame) {
    auto button = std::make_shared<KQTitleButton>(frame);
    button->applyLook();
    return button;
}

void KQTitleButton::applyLook() {
    if (lookApplied_ || weak_from_this().expired()) return;
    lookApplied_ = true;
    titleLabel()->setFont(ui::Font::boldSystemFont(17));
    Button::setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    Button::setImage(ui::Image::named("navigationbar_arrow_down"), ui::ControlStateNormal);
    Button::setImage(ui::Image::named("navigationbar_arrow_up"), ui::ControlStateSelected);
}

void KQTitleButton::didMoveToSuperview() {
    applyLook();
}

void KQTitleButton::setTitle(std::optional<std::string> title, unsigned state) {
    applyLook();
    Button::setTitle(std::move(title), state);
    sizeToFit();
}

void KQTitleButton::setImage(std::shared_ptr<const ui::Image> image, unsigned state) {
    applyLook();
    Button::setImage(std::move(image), state);
    sizeToFit();
}

void KQTitleButton::setFrame(const ui::Rect& frame) {
    // A layout pass that sets the button's own width again (the navigation bar centring its
    // title view) must not widen it once more each time.
    ui::Rect widened = frame;
    if (frame.width() != bounds().width() || bounds().width() == 0) widened.size.width += kArrowSpacing;
    Button::setFrame(widened);
}

void KQTitleButton::setHighlighted(bool) {}

void KQTitleButton::layoutSubviews() {
    applyLook();
    // The title moves left by the image's width and the image right by the title's width
    // plus the spacing, so that the arrow follows the text.
    const auto image = currentImage();
    const double imageWidth = image ? image->size().width : 0;
    titleEdgeInsets = {};
    const double titleWidth = currentTitle().value_or("").empty()
                                  ? 0
                                  : Button::titleRectForContentRect(contentRectForBounds(bounds())).width();
    titleEdgeInsets = {0, -imageWidth, 0, imageWidth};
    imageEdgeInsets = {0, titleWidth + kArrowSpacing, 0, -titleWidth};
    Button::layoutSubviews();
}

ui::Rect KQTitleButton::titleRectForContentRect(const ui::Rect& contentRect) const {
    return keepingSize(Button::titleRectForContentRect(contentRect), titleEdgeInsets);
}

ui::Rect KQTitleButton::imageRectForContentRect(const ui::Rect& contentRect) const {
    return keepingSize(Button::imageRectForContentRect(contentRect), imageEdgeInsets);
}
