#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

class Button;
class Responder;
class View;

// One entry of the edit menu: the title it shows and the action it sends up the responder
// chain ("onCopyMessage:").
struct MenuItem {
    std::string title;
    std::string action;
};

// The shared edit menu: a row of titled items shown over a target rectangle of a view (above
// it when there is room in the window, else below). A tapped item hides the menu, then goes to
// the first responder of the target's window (else the target view) and up the responder chain
// until a responder offers the action (Responder::canPerformAction); that one performs it. An
// item nobody offers sends nothing.
//
// Main thread only; base::resetForTests() hides it and forgets its items.
class MenuController {
  public:
    static MenuController& sharedMenuController();

    [[nodiscard]] const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items);
    // The rectangle in view's coordinates that the menu points at. The view is held weakly.
    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
    [[nodiscard]] Rect targetRect() const { return targetRect_; }
    [[nodiscard]] std::shared_ptr<View> targetView() const { return targetView_.lock(); }

    [[nodiscard]] bool isMenuVisible() const { return menuView_ != nullptr; }
    // Showing needs a target view on a window and at least one item; otherwise nothing shows.
    void setMenuVisible(bool visible, bool animated = false);
    // The shown menu's view (in the target's window) and its item buttons, in order.
    [[nodiscard]] std::shared_ptr<View> menuView() const { return menuView_; }
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }

    // What a tap on item index does; false when the index is out of range or no responder
    // took the action.
    bool performItem(size_t index);

    void reset();

    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

  private:
    MenuController() = default;
    void show();
    void hide();
    [[nodiscard]] Responder* chainStart() const;

    std::vector<MenuItem> items_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    std::shared_ptr<View> menuView_;
    std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace ui
