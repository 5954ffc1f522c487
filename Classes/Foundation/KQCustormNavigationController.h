#pragma once

#include <memory>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/NavigationController.h"

// The app's one navigation controller. Every tab and every signed-out stack sits in one. It
// gives the bars the app's look, puts a "back" button on every pushed screen, hides the tab
// bar under pushed screens, closes the keyboard and the HUD on pops, and keeps visitors out
// of screens that are not open to them: while the stored account is a visitor account, a
// screen that does not derive from KQAllowGuestAccess (or no screen at all) is replaced by
// the login screen. The gate reads the stored account at every push.
class KQCustormNavigationController : public ui::NavigationController, public KQAllowGuestAccess {
public:
    KQCustormNavigationController();
    static std::shared_ptr<KQCustormNavigationController> withRootViewController(
        std::shared_ptr<ui::ViewController> root);
    std::string className() const override { return "KQCustormNavigationController"; }

    // The app-wide bar appearance (once per process).
    static void setupNavBarTheme();
    static void setupNavBarItem();

    void pushViewController(const std::shared_ptr<ui::ViewController>& viewController, bool animated) override;
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;
    // What the back item of every pushed screen does: a user's back (goBack).
    void back();
    void viewDidLoad() override;

private:
    void dressForPush(ui::ViewController& screen, bool hidesTabBar);
};
