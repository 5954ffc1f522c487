/*
 * Swaps the usual order of a button's parts by moving the title to the left edge and the image
 * behind it. The font needs a shared button, so it is applied once, at the first of several entry
 * points that finds the button shared. New titles and images also resize the button.
 */
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQExchangeImageTitleButton::KQExchangeImageTitleButton(ui::Rect frame)
    : Button(frame, ui::ButtonType::Custom) {
    setBackgroundColor(ui::Color::clear());
    Button::setTitleColor(ui::Color::white(), ui::ControlStateNormal);
}

std::shared_ptr<KQExchangeImageTitleButton> KQExchangeImageTitleButton::make(ui::Rect frame) {
    auto button = std::make_shared<KQExchangeImageTitleButton>(frame);
    button->applyLook();
    return button;
}

// The font lives on the title label, which joins only once the button is shared.
void KQExchangeImageTitleButton::applyLook() {
    // While the constructor runs, no shared pointer owns the button; leaving without setting the
    // flag lets a later call do the work.
    if (lookApplied_ || weak_from_this().expired()) return;
    // Set before the subviews are touched, so a nested call returns at once.
    lookApplied_ = true;
    titleLabel()->setFont(ui::Font::boldSystemFont(15));
    imageView();
}

void KQExchangeImageTitleButton::awakeFromNib() {
    // The colours are set again here so that they win over those from the nib.
    applyLook();
    setBackgroundColor(ui::Color::clear());
    Button::setTitleColor(ui::Color::white(), ui::ControlStateNormal);
}

// Catches buttons that were constructed directly and did not go through make.
void KQExchangeImageTitleButton::didMoveToSuperview() {
    applyLook();
}

void KQExchangeImageTitleButton::setTitle(std::optional<std::string> title, unsigned state) {
    applyLook();
    Button::setTitle(std::move(title), state);
    sizeToFit();
}

void KQExchangeImageTitleButton::setImage(std::shared_ptr<const ui::Image> image, unsigned state) {
    applyLook();
    Button::setImage(std::move(image), state);
    sizeToFit();
}

void KQExchangeImageTitleButton::setHighlighted(bool) {}

void KQExchangeImageTitleButton::layoutSubviews() {
    applyLook();
    Button::layoutSubviews();
}

ui::Rect KQExchangeImageTitleButton::titleRectForContentRect(const ui::Rect& contentRect) const {
    ui::Rect rect = Button::titleRectForContentRect(contentRect);
    rect.origin.x = 0;
    return rect;
}

ui::Rect KQExchangeImageTitleButton::imageRectForContentRect(const ui::Rect& contentRect) const {
    ui::Rect rect = Button::imageRectForContentRect(contentRect);
    // Follows the title rect, so a wider title pushes the image along: a title 60 wide puts the
    // image at x = 63. Size and height position stay as Button computes them.
    rect.origin.x = titleRectForContentRect(contentRect).maxX() + kImageSpacing;
    return rect;
}
