/*
 * Creates form controls, stacks their frames from top to bottom and wraps callbacks so that they
 * don't keep a controller alive. KQFormRows is a cursor: each row it hands out moves the next one
 * down, so the order of calls is the order on screen. The KQFormControls builders add each control
 * to its parent and also return it, with the outlet name set as its accessibility label. The
 * helpers at the end accept null controls.
 */
#include "Classes/Kit/forms/KQFormControls.h"

#include <algorithm>

#include "Classes/Kit/forms/KQCodeCountdown.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The width is taken from the parent's bounds once, so a later resize of the parent does not
// change the rows still to come.
KQFormRows::KQFormRows(const ui::View& parent, double top, double gap)
    : width_(std::max(0.0, parent.bounds().width() - 2 * kMargin)), y_(top), gap_(gap) {}

// With top 20 and gap 10, two rows of height 40 land at y 20 and y 70.
ui::Rect KQFormRows::next(double height) {
    const ui::Rect row = ui::Rect::make(kMargin, y_, width_, height);
    y_ += height + gap_;
    return row;
}

std::pair<ui::Rect, ui::Rect> KQFormRows::nextHalves(double height) {
    // For a width of 300 and a gap of 10, the right half is 145 and nextSplit leaves 145 for the
    // left.
    return nextSplit((width_ - gap_) / 2, height);
}

std::pair<ui::Rect, ui::Rect> KQFormRows::nextSplit(double rightWidth, double height) {
    // A single call to next, so both parts share one row and the cursor moves down once.
    const ui::Rect row = next(height);
    // In a row 300 wide with gap 10, a right part of 100 leaves 190 on the left; asking for 400
    // gives 300 and 0.
    const double right = std::min(rightWidth, row.width());
    const double left = std::max(0.0, row.width() - right - gap_);
    return {ui::Rect::make(row.x(), row.y(), left, height),
            ui::Rect::make(row.maxX() - right, row.y(), right, height)};
}

void KQFormRows::skip(double points) {
    // This comes on top of the gap that next has already added.
    y_ += points;
}

void KQFormControls::setSearchIcon(ui::TextField& field) {
    auto icon = std::make_shared<ui::ImageView>(ui::Image::named("search_icon"));
    icon->setFrame(ui::Rect::make(0, 0, 30, 30));
    // Centers the image in the 30-point square instead of stretching it.
    icon->setContentMode(ui::ContentMode::Center);
    field.setLeftView(icon);
    field.leftViewMode = ui::TextFieldViewMode::Always;
}

std::shared_ptr<ui::TextField> KQFormControls::field(ui::View& parent, const std::string& outlet,
                                                     const ui::Rect& frame, const std::string& placeholder,
                                                     bool secure) {
    auto field = std::make_shared<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(outlet);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->secureTextEntry = secure;
    parent.addSubview(field);
    return field;
}

std::shared_ptr<ui::Button> KQFormControls::button(ui::View& parent, const std::string& outlet,
                                                   const ui::Rect& frame, const std::string& title,
                                                   std::function<void()> action) {
    auto button = ui::Button::make(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setAccessibilityLabel(outlet);
    // Calling an empty std::function throws, so without an action no handler is attached.
    if (action) {
        button->addTarget(&parent, ui::ControlEventTouchUpInside,
                          [action = std::move(action)](ui::Control&) { action(); });
    }
    parent.addSubview(button);
    return button;
}

std::shared_ptr<ui::Label> KQFormControls::label(ui::View& parent, const std::string& outlet,
                                                 const ui::Rect& frame, double fontSize,
                                                 const ui::Color& color, ui::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    parent.addSubview(label);
    return label;
}

KQFormControls::CodeRow KQFormControls::codeRow(ui::View& parent, KQFormRows& rows,
                                                std::function<void()> send) {
    // The right part has the fixed code button width, and the field gets the rest of the row.
    const auto [fieldFrame, buttonFrame] = rows.nextSplit(kCodeButtonWidth);
    auto code = field(parent, "verifyNum", fieldFrame, "请输入验证码");
    code->keyboardType = ui::KeyboardType::NumberPad;
    // This is also KQCodeCountdown's default restored title, so a countdown with the default ends
    // on the same text.
    auto sendButton = button(parent, "verifyBtn", buttonFrame, KQCodeCountdown::kSendTitle, std::move(send));
    return {code, sendButton};
}

// finishInput must not be empty, as the tap calls it unchecked. The controller's view keeps the
// recognizer, so a finishInput that holds the controller strongly would form a cycle; whileAlive
// makes one that does not.
void KQFormControls::endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [finishInput = std::move(finishInput)](ui::GestureRecognizer&) { finishInput(); });
    // Taps on the fields and buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    controller.view()->addGestureRecognizer(tap);
}

std::function<void()> KQFormControls::whileAlive(ui::ViewController& controller,
                                                 std::function<void(ui::ViewController&)> run) {
    // The controller must already be owned by a shared_ptr, so its constructor is too early for
    // this call.
    std::weak_ptr<ui::ViewController> weak = controller.shared_from_this();
    return [weak, run = std::move(run)] {
        // The locked reference lasts through run, so the controller cannot be destroyed halfway;
        // once it is gone the call does nothing.
        if (auto owner = weak.lock()) run(*owner);
    };
}

// The same guard for control events, passing on the control that sent the event.
std::function<void(ui::Control&)> KQFormControls::whileAlive(
    ui::ViewController& controller, std::function<void(ui::ViewController&, ui::Control&)> run) {
    std::weak_ptr<ui::ViewController> weak = controller.shared_from_this();
    return [weak, run = std::move(run)](ui::Control& sender) {
        if (auto owner = weak.lock()) run(*owner, sender);
    };
}

// A null field reads as empty text, so callers cannot tell a missing field from a blank one.
std::string textOf(const std::shared_ptr<ui::TextField>& field) {
    return field ? field->text() : std::string();
}

std::string textOf(const std::shared_ptr<PlaceholderTextView>& view) {
    return view ? view->text() : std::string();
}

void show(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    // A field that was never created is skipped; otherwise the text replaces what the field held.
    if (field) field->setText(text);
}
