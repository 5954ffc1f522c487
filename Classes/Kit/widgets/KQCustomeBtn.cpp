/*
 * Stacks a button's image over its title by replacing the two layout rects. Code-made buttons get
 * their fonts and colours from the factory, nib-made ones only content mode and alignment, and
 * both share the same geometry.
 */
#include "Classes/Kit/widgets/KQCustomeBtn.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KQCustomeBtn::KQCustomeBtn(ui::Rect frame) : Button(frame, ui::ButtonType::Custom) {}

std::shared_ptr<KQCustomeBtn> KQCustomeBtn::make(ui::Rect frame) {
    auto button = std::make_shared<KQCustomeBtn>(frame);
    button->imageView()->setContentMode(ui::ContentMode::Center);
    button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    button->titleLabel()->setFont(ui::Font::systemFont(11));
    button->setTitleColor(ui::Color::rgb255(218, 218, 218), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::rgb255(97, 199, 197), ui::ControlStateSelected);
    return button;
}

void KQCustomeBtn::awakeFromNib() {
    imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLabel()->setTextAlignment(ui::TextAlignment::Center);
}

ui::Rect KQCustomeBtn::imageRectForContentRect(const ui::Rect& contentRect) const {
    return ui::Rect::make(0, 0, contentRect.width(), contentRect.height() * kImageShare);
}

// The title starts above the image's lower edge and runs to the bottom: for a content height of
// 100 the image covers 0 to 65 and the title 60 to 100.
ui::Rect KQCustomeBtn::titleRectForContentRect(const ui::Rect& contentRect) const {
    const double y = contentRect.height() * kImageShare - kTitleOverlap;
    return ui::Rect::make(0, y, contentRect.width(), contentRect.height() - y);
}
