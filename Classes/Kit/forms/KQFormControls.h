#pragma once

// forms/: what the forms are built of: these rows, the form cells, the pickers (KKPickerAbstract
// and its family), the option list (KQOptionListController) and the SMS-code steps.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

class PlaceholderTextView;
namespace ui {
class Button;
class Control;
class Label;
class TextField;
class View;
class ViewController;
}  // namespace ui

// Lays a form's rows down its parent, top to bottom: each row spans the parent's width less
// the side margins, and the next row starts below the last one after the gap. Screens name
// neither a y nor a width, so adding a row renumbers nothing:
//
//     KQFormRows rows(root, 90);
//     account_ = KQFormControls::field(root, "account", rows.next(), "请输入账号");
//     auto [left, right] = rows.nextHalves();
//
// Read the parent's width when the rows are made (its view is loaded, so it has its size).
class KQFormRows {
  public:
    static constexpr double kMargin = 20;
    static constexpr double kGap = 10;
    static constexpr double kRowHeight = 40;

    KQFormRows(const ui::View& parent, double top, double gap = kGap);

    // The next row, full width, and the rows after it move below it.
    ui::Rect next(double height = kRowHeight);
    // The next row cut in two equal parts with the gap between them.
    std::pair<ui::Rect, ui::Rect> nextHalves(double height = kRowHeight);
    // The next row cut in two: the right part `rightWidth` wide, the left one the rest less
    // the gap.
    std::pair<ui::Rect, ui::Rect> nextSplit(double rightWidth, double height = kRowHeight);
    // Leaves `points` of extra space before the next row.
    void skip(double points);

    [[nodiscard]] double y() const { return y_; }
    [[nodiscard]] double width() const { return width_; }

  private:
    double width_;
    double y_;
    double gap_;
};

// The fields, buttons and labels of the screens and cells laid out in code (the account screens:
// login, registration, passwords; list cells): each carries its outlet name as accessibility
// label, so that tools and tests find it by the name the screen gives it.
class KQFormControls {
  public:
    // The send-code button: wide enough for its countdown text.
    static constexpr double kCodeButtonWidth = 120;

    KQFormControls() = delete;

    // A bordered field in the frame with the placeholder; secure fields show bullets.
    static std::shared_ptr<ui::TextField> field(ui::View& parent, const std::string& outlet,
                                                const ui::Rect& frame, const std::string& placeholder,
                                                bool secure = false);
    // A button in the frame running action (may be null) on touch-up-inside.
    static std::shared_ptr<ui::Button> button(ui::View& parent, const std::string& outlet,
                                              const ui::Rect& frame, const std::string& title,
                                              std::function<void()> action);
    // A label in the frame in the system font of fontSize (the outlets of rows and cells).
    static std::shared_ptr<ui::Label> label(ui::View& parent, const std::string& outlet,
                                            const ui::Rect& frame, double fontSize, const ui::Color& color,
                                            ui::TextAlignment alignment = ui::TextAlignment::Left);
    // The SMS-code row: a number field and, at its right end, the send-code button running
    // send on touch-up-inside.
    struct CodeRow {
        std::shared_ptr<ui::TextField> field;
        std::shared_ptr<ui::Button> button;
    };
    static CodeRow codeRow(ui::View& parent, KQFormRows& rows, std::function<void()> send);
    // The magnifier "search_icon" as the field's left view, 30 points square, always shown.
    static void setSearchIcon(ui::TextField& field);
    // A tap on the background ends editing in the controller's view (its `finishInput`).
    static void endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput);

    // The one way a control reaches its screen: runs `method` on the controller, which the
    // block holds weakly (a control must not keep its screen alive); once the controller is
    // gone the block does nothing.
    //
    //     KQFormControls::button(root, "login", rows.next(), "登录",
    //                            KQFormControls::action(*this, &KQLoginViewController::login));
    template <class Screen>
    static std::function<void()> action(Screen& controller, void (Screen::*method)()) {
        return whileAlive(controller,
                          [method](ui::ViewController& owner) { (static_cast<Screen&>(owner).*method)(); });
    }
    // The same for actions that take their sender, as a control's target:
    //
    //     agreeBtn->addTarget(this, ui::ControlEventTouchUpInside,
    //                         KQFormControls::action(*this, &KQLoginViewController::agreeBtnClick));
    template <class Screen, class Sender>
    static std::function<void(ui::Control&)> action(Screen& controller, void (Screen::*method)(Sender&)) {
        return whileAlive(controller, [method](ui::ViewController& owner, ui::Control& sender) {
            (static_cast<Screen&>(owner).*method)(static_cast<Sender&>(sender));
        });
    }

  private:
    static std::function<void()> whileAlive(ui::ViewController& controller,
                                            std::function<void(ui::ViewController&)> run);
    static std::function<void(ui::Control&)> whileAlive(
        ui::ViewController& controller, std::function<void(ui::ViewController&, ui::Control&)> run);
};

// A form field's or text view's text; "" when there is none.
[[nodiscard]] std::string textOf(const std::shared_ptr<ui::TextField>& field);
[[nodiscard]] std::string textOf(const std::shared_ptr<PlaceholderTextView>& view);
// Shows text in a form field, when there is one.
void show(const std::shared_ptr<ui::TextField>& field, const std::string& text);
