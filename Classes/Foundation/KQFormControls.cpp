/*
 * Creates form controls at given positions, adds them to a parent view and connects their actions.
 * The code row is put together from the plain field and button makers. The last two helpers work
 * on a controller: one closes input on a tap, the other ties a callback to the controller's
 * lifetime.
 */
#include "Classes/Foundation/KQFormControls.h"

#include "Classes/Foundation/KQCodeCountdown.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The outlet name becomes the accessibility label, by which the control can be found in the view
// tree.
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
    // An empty std::function throws when called, so a button without an action gets no target.
    if (action) {
        button->addTarget(&parent, ui::ControlEventTouchUpInside,
                          [action = std::move(action)](ui::Control&) { action(); });
    }
    parent.addSubview(button);
    return button;
}

KQFormControls::CodeRow KQFormControls::codeRow(ui::View& parent, double y, std::function<void()> send) {
    auto code = field(parent, "verifyNum", y, "请输入验证码");
    // The field was made at full width and is narrowed to 205 to leave room for the button, which
    // covers 235 to 355.
    code->setFrame(ui::Rect::make(kLeft, y, 205, kRowHeight));
    code->keyboardType = ui::KeyboardType::NumberPad;
    auto sendButton = button(parent, "verifyBtn", 235, y, 120, KQCodeCountdown::kSendTitle, std::move(send));
    return {code, sendButton};
}

void KQFormControls::endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [finishInput = std::move(finishInput)](ui::GestureRecognizer&) { finishInput(); });
    // Taps on the fields and buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    controller.view()->addGestureRecognizer(tap);
}

// The callback holds the controller weakly, so a pending one does not keep a closed screen alive.
// When it runs, lock() either holds the controller until run returns or yields null, and then
// nothing happens. The controller must already be owned by a shared_ptr.
std::function<void()> KQFormControls::whileAlive(ui::ViewController& controller,
                                                 std::function<void(ui::ViewController&)> run) {
    std::weak_ptr<ui::ViewController> weak = controller.shared_from_this();
    return [weak, run = std::move(run)] {
        if (auto owner = weak.lock()) run(*owner);
    };
}
