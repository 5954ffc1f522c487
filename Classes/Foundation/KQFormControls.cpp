#include "Classes/Foundation/KQFormControls.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ui::TextField> KQFormControls::field(ui::View& parent, const std::string& outlet, double y,
                                                     const std::string& placeholder, bool secure) {
    auto field = std::make_shared<ui::TextField>(ui::Rect::make(kLeft, y, kWidth, kRowHeight));
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(outlet);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->secureTextEntry = secure;
    parent.addSubview(field);
    return field;
}

std::shared_ptr<ui::Button> KQFormControls::button(ui::View& parent, const std::string& outlet, double x,
                                                   double y, double width, const std::string& title,
                                                   std::function<void()> action) {
    auto button = ui::Button::make(ui::ButtonType::System, ui::Rect::make(x, y, width, kRowHeight));
    button->setTitle(title);
    button->setAccessibilityLabel(outlet);
    if (action) {
        button->addTarget(&parent, ui::ControlEventTouchUpInside,
                          [action = std::move(action)](ui::Control&) { action(); });
    }
    parent.addSubview(button);
    return button;
}

void KQFormControls::endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [finishInput = std::move(finishInput)](ui::GestureRecognizer&) { finishInput(); });
    // Taps on the fields and buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    controller.view()->addGestureRecognizer(tap);
}
