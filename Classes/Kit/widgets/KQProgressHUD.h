#pragma once

// widgets/: the views and helpers the screens share: this HUD, the menus, buttons, the rotation
// timer, the photo chooser, the home tabs' carousel and bar.

#include <string>

namespace ui {
class View;
}

// The app's one HUD: short success and error texts, the busy view while a request runs, the
// fixed no-network notice and the placeholder laid over a list that could not load. Only
// static operations; it keeps no state of its own (what shows lives in the view tree). A
// null view means the application's last window. Main thread only.
class KQProgressHUD {
  public:
    KQProgressHUD() = delete;

    // How long a text HUD stays before it starts to fade.
    static constexpr double kTextDuration = 1.0;
    static constexpr const char* kNotNetWorkText = "获取数据失败，请检查您的网络设置";
    static constexpr const char* kSuccessIcon = "success.png";
    static constexpr const char* kErrorIcon = "error.png";

    static void showSuccess(const std::string& text);
    static void showError(const std::string& text);
    static void showSuccess(const std::string& text, ui::View* view);
    static void showError(const std::string& text, ui::View* view);
    // The text alone, no icon, on the last window.
    static void showMessageWithoutImage(const std::string& text);

    // The busy view; it stays until a hide call for the same host.
    static void showMessage(const std::string& text);
    static void showMessage(const std::string& text, ui::View* view);
    // Removes every busy view on the host and starts hiding its most recent text HUD.
    static void hideHUD();
    static void hideHUDForView(ui::View* view);

    static void showNotNetWork();
    // A dimmed custom-view HUD on the last window holding a white label of any number of lines,
    // width x height points, hidden (animated) seconds later on the main queue.
    static void showLabelNote(const std::string& text, double width, double height, double seconds);
    // Lays the no-network placeholder over view's bounds, on top. A view that already holds
    // one keeps that one (brought to the top and refitted) rather than getting a second.
    static void showCustomViewNotNetWorkToView(ui::View* view);
    // Takes the placeholder off view again; lists call it when a load succeeds.
    static void hideCustomViewNotNetWorkForView(ui::View* view);

    // The worker behind the icon texts: text with the named icon over view.
    static void show(const std::string& text, const std::string& icon, ui::View* view);
};
