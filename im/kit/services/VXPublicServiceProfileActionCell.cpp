/*
 * Wraps a full-width button whose touch-down runs a callback supplied by the owner of the row. The
 * constructor creates and places the button, so the title, colour and callback can be set
 * afterwards in any order.
 */
#include "im/kit/services/VXPublicServiceProfileActionCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

VXPublicServiceProfileActionCell::VXPublicServiceProfileActionCell() {
    setup();
}

void VXPublicServiceProfileActionCell::setup() {
    setBackgroundColor(ui::Color::clear());
    button_ = ui::Button::make(ui::ButtonType::System);
    button_->layer().cornerRadius = 5;
    button_->titleLabel()->setFont(ui::Font::systemFont(18));
    button_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button_->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    button_->setBackgroundColor(ui::Color::red_());
    button_->addTarget(this, ui::ControlEventTouchDown, [](ui::Control& control) {
        // The row is found by climbing from the button, so the handler captures no pointer to it.
        for (auto view = control.superview(); view; view = view->superview()) {
            if (auto row = std::dynamic_pointer_cast<VXPublicServiceProfileActionCell>(view)) {
                row->onButtonPushDown();
                return;
            }
        }
    });
    contentView()->addSubview(button_);
    updateFrame();
}

void VXPublicServiceProfileActionCell::setTitleTextAndBackgroundColor(const std::string& title,
                                                                      const ui::Color& color) {
    button_->setTitle(title);
    button_->setBackgroundColor(color);
    updateFrame();
}

void VXPublicServiceProfileActionCell::updateFrame() {
    // Margins of 8 on both sides: a row 375 wide gets a button of 359. The row's height is 40 + 18
    // = 58.
    button_->setFrame(ui::Rect::make(8, kTop, bounds().width() - 16, kButtonHeight));
    setCellHeight(kButtonHeight + kVerticalMargins);
}

void VXPublicServiceProfileActionCell::onButtonPushDown() {
    // Calling an empty std::function would throw.
    if (!onClickEvent_) return;
    // The event may rebuild the screen's rows, this one among them.
    auto keep = shared_from_this();
    // A copy, because the event may call setOnClickEvent, which would destroy the function while
    // it runs.
    auto event = onClickEvent_;
    event();
}
