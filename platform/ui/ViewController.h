#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarItem.h"
#include "platform/ui/Responder.h"

namespace ui {

class NavigationController;
class TabBarController;
class View;
class Window;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve };
enum class StatusBarStyle { Default, LightContent };

// A screen. Its view is made on first access (loadView, then viewDidLoad once); containers
// send the appearance calls in the platform's order: viewWillAppear, viewDidAppear,
// viewWillDisappear, viewDidDisappear — again each time (after a pop above it, after a
// modal over it is dismissed). Controllers are shared objects: make them with
// std::make_shared.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string className() const { return "ViewController"; }
    // The name the screen's showings are counted under; none by default. The platform only
    // carries it to the appearance observer, which decides what to do with it.
    virtual std::optional<std::string> pageName() const { return std::nullopt; }

    // --- View
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    // Makes the view; the default is a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Containers call these. They forward to the children whose views lie in this view's
    // hierarchy (hidden or not), unless shouldAutomaticallyForwardAppearanceMethods says no.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool animated);
    // Containers that send their children's appearance calls themselves (the navigation and tab
    // bar controllers, for the one child they show) return false.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // Told of every screen that begins to appear or disappear, right after its own
    // viewWillAppear or viewWillDisappear, whichever container sends it (navigation and tab bar
    // controllers, presentations, the window's root, children). One observer for the process,
    // set on the main thread; an empty one, the default and what base::resetForTests() leaves,
    // is told nothing.
    using AppearanceObserver = std::function<void(ViewController& screen, bool appearing)>;
    static void setAppearanceObserver(AppearanceObserver observer);
    bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }

    // Asked when a user's back (the bar's back button, the swipe from the left edge, an app's
    // own back item through NavigationController::goBack) would pop this screen from the top of
    // its stack. A screen that must do something first (end a session, ask a question) returns
    // false and leaves by itself; the default lets the pop go.
    virtual bool shouldPopOnBack() { return true; }

    // --- Title and items
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    StatusBarStyle preferredStatusBarStyle() const { return statusBarStyle_; }
    void setPreferredStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }

    // --- Containment
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest navigation / tab bar controller among this controller and its parents.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- Modal presentation. The presented controller's view covers the window; the
    // completion runs after the transition on the clock.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;

    Responder* nextResponder() const override;

    // The storyboard or nib this controller came from (set by the factories).
    std::string storyboardName;
    std::string restorationIdentifier;

protected:
    Window* responderWindow() const override;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    // The children that appearance calls reach with this controller's.
    std::vector<std::shared_ptr<ViewController>> childrenShownWithView() const;
    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool loadingView_ = false;
};

}  // namespace ui
