#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Button;
class View;
class ViewController;
}  // namespace ui

// Tab buttons over one content area of a screen, one child screen per tab (the button's tag is
// its index). A child is built the first time its tab is chosen, becomes a child of the screen
// and lives as long as it; choosing a tab only hides the other children's views and shows its
// own, so each keeps its rows, page and scroll position. A child built while the screen shows
// comes into view at once. Main thread only; a member of the screen it serves.
class KQTabbedChildren {
  public:
    // The child screen of a tab; nullptr for an index that names none.
    using Make = std::function<std::shared_ptr<ui::ViewController>(int index)>;
    // Puts a new child's view into the screen's view (adds it and gives it its place).
    using Place = std::function<void(const std::shared_ptr<ui::View>& childView, int index)>;

    KQTabbedChildren(int count, Make make, Place place);

    // A tab's button; its touch-up-inside is the screen's to bind to tabClick.
    void addButton(std::shared_ptr<ui::Button> button);
    // Chooses the tab whose button has the tag; nothing when no button has it.
    void select(ui::ViewController& owner, int tag);
    // A button's touch: nothing when it is selected already, else it alone is selected and its
    // tab shows.
    void tabClick(ui::ViewController& owner, ui::Button& sender);

    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    // The children's views by tab; nullptr while a tab's child has not been built.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& views() const { return views_; }

  private:
    void switchView(ui::ViewController& owner, int index);

    Make make_;
    Place place_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<std::shared_ptr<ui::View>> views_;
};
