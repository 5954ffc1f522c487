#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Button;
class Image;

// One row of a pop-up menu: its title (and an optional image before it), how the title sits in
// the row, and what a tap on it does (after the menu has gone).
struct PopupMenuItem {
    std::string title;
    std::function<void()> action;
    TextAlignment alignment = TextAlignment::Left;
    std::shared_ptr<const Image> image;
};

// How a pop-up menu looks.
struct PopupMenuOptions {
    Font titleFont = Font::systemFont(17);
    double arrowSize = 12;        // height of the arrow; its base is twice as wide
    double marginX = 10;          // left and right of a row's content
    double marginY = 10;          // above and below a row's title
    double itemSpacing = 10;      // between a row's image and its title
    double cornerRadius = 8;
    bool maskToBackground = true;  // dims what lies under the menu
    bool hasShadow = true;
    bool separatorLines = true;
    bool separatorLineHasInsets = false;  // separators stop marginX short of the edges
    Color textColor = Color::black();
    Color menuBackgroundColor = Color::white();
    Color maskColor = Color::black().withAlpha(0.2);
};

enum class PopupMenuArrowDirection { Up, Down };

// A menu of rows in a bubble whose arrow points at a rectangle of a view. It covers that view:
// a tap outside the bubble closes it; a tap on a row closes it and then runs the row's action.
// The bubble goes under the rectangle when it fits there, otherwise above it, and is kept
// inside the view. One menu shows at a time: showing another closes the first.
class PopupMenu : public Control {
  public:
    static constexpr double kEdgeGap = 5;

    PopupMenu(std::vector<PopupMenuItem> items, PopupMenuOptions options);
    ~PopupMenu() override;
    std::string className() const override { return "PopupMenu"; }

    // Shows the menu over view with its arrow at fromRect (in view's coordinates).
    static std::shared_ptr<PopupMenu> showMenuInView(View& view, const Rect& fromRect,
                                                     std::vector<PopupMenuItem> items,
                                                     PopupMenuOptions options = {});
    // The menu on screen, or nullptr.
    static std::shared_ptr<PopupMenu> shownMenu();
    static void dismiss();

    void dismissMenu();
    [[nodiscard]] const std::vector<PopupMenuItem>& items() const { return items_; }
    [[nodiscard]] const PopupMenuOptions& options() const { return options_; }
    [[nodiscard]] PopupMenuArrowDirection arrowDirection() const { return direction_; }
    // The bubble (arrow included) in the menu's coordinates, and where the arrow's tip is.
    [[nodiscard]] Rect menuFrame() const;
    [[nodiscard]] Point arrowTip() const { return tip_; }
    // The row buttons, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& rowButtons() const { return rows_; }

  private:
    class Bubble;
    void build(const Rect& fromRect);
    void choose(size_t index);

    std::vector<PopupMenuItem> items_;
    PopupMenuOptions options_;
    PopupMenuArrowDirection direction_ = PopupMenuArrowDirection::Up;
    Point tip_;
    std::shared_ptr<Bubble> bubble_;
    std::vector<std::shared_ptr<Button>> rows_;
};

}  // namespace ui
