/*
 * Ends a session in a fixed order: the stored account and the messaging login go first, then the
 * window gets its new root. The screen overload only looks up a window and hands over to the
 * window overload, which does all the work.
 */
#include "Classes/Foundation/KQSignOut.h"

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "im/kit/core/VXIM.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

std::shared_ptr<KQCustormNavigationController> KQSignOut::signOut(
    ui::Window* window, std::shared_ptr<ui::ViewController> firstScreen) {
    KQAccountTool::removeAccount();
    VXIM::sharedVXIM().logout();
    if (!window) window = ui::Application::shared().keyWindow();
    // The account is already removed and messaging logged out here, so a null result means only
    // that there was nowhere to show a first screen.
    if (!window) return nullptr;
    if (!firstScreen) firstScreen = std::make_shared<KQEntranceViewController>();
    auto navigation = KQCustormNavigationController::withRootViewController(std::move(firstScreen));
    window->setRootViewController(navigation);
    return navigation;
}

std::shared_ptr<KQCustormNavigationController> KQSignOut::signOut(
    ui::ViewController& screen, std::shared_ptr<ui::ViewController> firstScreen) {
    // Read before the sign-out: the new root takes the screen out of its window.
    ui::Window* window = screen.isViewLoaded() ? screen.view()->window() : nullptr;
    return signOut(window, std::move(firstScreen));
}
