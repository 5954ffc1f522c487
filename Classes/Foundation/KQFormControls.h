#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class TextField;
class View;
class ViewController;
}  // namespace ui

// The fields and buttons of the account screens (login, registration, passwords), laid out
// in code: each carries its outlet name as accessibility label, so that tools and tests
// find it by the name the screen gives it.
class KQFormControls {
  public:
    KQFormControls() = delete;

    static constexpr double kLeft = 20;
    static constexpr double kWidth = 335;
    static constexpr double kRowHeight = 40;

    // A bordered field at y with the placeholder; secure fields show bullets.
    static std::shared_ptr<ui::TextField> field(ui::View& parent, const std::string& outlet, double y,
                                                const std::string& placeholder, bool secure = false);
    // A button of the given frame running action on touch-up-inside.
    static std::shared_ptr<ui::Button> button(ui::View& parent, const std::string& outlet, double x, double y,
                                              double width, const std::string& title,
                                              std::function<void()> action);
    // The SMS-code row at y: a number field and, beside it, the send-code button running
    // send on touch-up-inside.
    struct CodeRow {
        std::shared_ptr<ui::TextField> field;
        std::shared_ptr<ui::Button> button;
    };
    static CodeRow codeRow(ui::View& parent, double y, std::function<void()> send);
    // A tap on the background ends editing in the controller's view (its `finishInput`).
    static void endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput);

    // Runs `method` on the controller for the controls' actions; the controls hold no strong
    // reference, and once the controller is gone the block does nothing.
    template <class Screen>
    static std::function<void()> action(Screen& controller, void (Screen::*method)()) {
        return whileAlive(controller,
                          [method](ui::ViewController& owner) { (static_cast<Screen&>(owner).*method)(); });
    }

  private:
    static std::function<void()> whileAlive(ui::ViewController& controller,
                                            std::function<void(ui::ViewController&)> run);
};
