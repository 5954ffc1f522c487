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
    // A tap on the background ends editing in the controller's view (its `finishInput`).
    static void endEditingOnTap(ui::ViewController& controller, std::function<void()> finishInput);
};
