#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
class View;
class ViewController;
}  // namespace ui

// The bars around a results list's filter panels (the position and the resume results): the tab
// bar over the list, whose tabs are a title with a small arrow that points down while the tab's
// panel is closed and up in the theme colour while it is open, with a nearby switch in its last
// part; and the bar of reset and confirm buttons under a panel. Each view carries its outlet
// name as accessibility label. Main thread only.
class KQFilterBar {
  public:
    struct Tab {
        // The tab button's outlet (the name of its action), its title's and its arrow's.
        std::string outlet;
        std::string labelOutlet;
        std::string imageOutlet;
        std::string title;
        std::function<void()> action;
    };
    struct TabViews {
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::ImageView> image;
    };
    struct Views {
        std::shared_ptr<ui::View> bar;
        std::vector<TabViews> tabs;
        std::shared_ptr<ui::Button> nearby;
    };

    KQFilterBar() = delete;

    // The tab bar ("headerView"), the width of root and `height` high at its top: the tabs and
    // the nearby switch ("nearbyBtn", running nearby with itself) in equal parts.
    static Views make(ui::View& root, double height, const std::vector<Tab>& tabs,
                      std::function<void(ui::Control&)> nearby);
    // Highlights the title and arrow of the tab at `open` (none when it is out of range).
    static void highlight(const std::vector<TabViews>& tabs, int open);
    // Makes panel a child of host with its view laid over host's from top down to bottom, hidden
    // until its tab opens it. Nothing for a null panel.
    static void embedPanel(ui::ViewController& host, const std::shared_ptr<ui::ViewController>& panel,
                           double top, double bottom);
    // While a panel is open the navigation's back swipe is off, so that a swipe over the panel
    // does not leave the screen.
    static void setSwipeBack(ui::ViewController& screen, bool enabled);
    // The reset and confirm bar ("footer2View", hidden): root's width, from top down `height`,
    // kept at the bottom of root.
    static std::shared_ptr<ui::View> confirmBar(ui::View& root, double top, double height,
                                                std::function<void()> reset, std::function<void()> ok);
};
