#pragma once

#include <memory>

namespace ui {
class ViewController;
class Window;
}  // namespace ui
class KQCustormNavigationController;

// The one way the app leaves a signed-in account: the settings page, the account
// cancellation, the forced sign-out when the user signs in elsewhere, the password change and
// the personal-centre pages all run it. It removes the stored account (and with it the push
// alias), logs the messaging kit out and makes a new navigation controller, with a new first
// screen as its root, the window's root; the old root (the tab bar with all its stacks) goes.
// Nothing is sent to the backend, and defaults, histories, the messaging store and the image
// cache stay. It cannot fail: a missing account file is skipped. Main thread.
class KQSignOut {
  public:
    KQSignOut() = delete;

    // firstScreen: a new entrance screen when null. window: the key window when null. Returns
    // the new navigation controller, for callers that push a screen onto it (the personal
    // centres push a login screen); null when there is no window at all.
    static std::shared_ptr<KQCustormNavigationController> signOut(
        ui::Window* window, std::shared_ptr<ui::ViewController> firstScreen = nullptr);
    // From a screen: the window that shows it (the key window when it shows nowhere).
    static std::shared_ptr<KQCustormNavigationController> signOut(
        ui::ViewController& screen, std::shared_ptr<ui::ViewController> firstScreen = nullptr);
};
