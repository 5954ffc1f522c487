#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

namespace base {
class DelayedCall;
}

namespace ui {

class NavigationBar;
class NavigationController;
class Window;
class PanGestureRecognizer;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& navigationController,
                                        ViewController& viewController, bool animated) {}
    virtual void didShowViewController(NavigationController& navigationController,
                                       ViewController& viewController, bool animated) {}
};

// A stack of screens under a navigation bar. The top screen's view fills the area under
// the bar (the whole view when the bar is hidden). Changing the top sends, when the
// controller is on screen: the incoming screen's viewWillAppear, the outgoing one's
// viewWillDisappear, then after the transition (0.3 s on the clock when animated, the next
// turn of the main loop otherwise) the outgoing one's viewDidDisappear and the incoming
// one's viewDidAppear. Push and pop are virtual so that a subclass can intercept them;
// initWithRootViewController pushes the root through pushViewController, as the phone does.
// Subclasses overriding the appearance methods call the base, which forwards to the top.
class NavigationController : public ViewController {
  public:
    static constexpr double kTransitionDuration = 0.3;

    NavigationController();
    ~NavigationController() override;
    static std::shared_ptr<NavigationController> withRootViewController(std::shared_ptr<ViewController> root);
    void initWithRootViewController(const std::shared_ptr<ViewController>& root);
    std::string className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return childViewControllers();
    }
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents modally.
    std::shared_ptr<ViewController> visibleViewController() const;

    virtual void pushViewController(const std::shared_ptr<ViewController>& viewController, bool animated);
    // Returns the popped screen; nullptr when only the root is left.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Pops down to viewController (which must be in the stack); returns the popped screens.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& viewController, bool animated);
    virtual void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                                    bool animated = false);
    // A user's back: the top screen is popped unless it takes its leaving on itself
    // (ViewController::shouldPopOnBack). The bar's back button and the edge swipe come here;
    // an app's own back item should too.
    void goBack(bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The swipe from the left edge that pops the top screen. Screens switch it off with
    // setEnabled(false); a full-screen swipe sets interactivePopEdgeWidth to the width.
    std::shared_ptr<PanGestureRecognizer> interactivePopGestureRecognizer();
    double interactivePopEdgeWidth = 40;

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // True between the start of a push or pop and its did-appear.
    bool isTransitioning() const { return pending_.active; }
    // Where the top screen's view goes, in this controller's view.
    Rect contentFrame();

    void loadView() override;
    // It sends the appearance calls to the child it shows itself.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // A screen's title changed: the bar shows it at once when the screen is on top (a page
    // that names itself once it has loaded).
    void titleChanged(const ViewController& controller);

  private:
    void changeTop(const std::shared_ptr<ViewController>& oldTop, bool animated);
    void finishTransition();
    void refreshBar();
    void layoutTop();
    void swipeBackChanged();
    bool onScreen() const;

    struct Pending {
        bool active = false;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        bool animated = false;
    };
    Pending pending_;
    std::shared_ptr<base::DelayedCall> pendingCall_;
    unsigned transitionId_ = 0;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::shared_ptr<PanGestureRecognizer> popRecognizer_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

// The navigation controller a person sees in front in the window: through the screens shown
// over its root (alert controllers aside), the selected tab and the child screens that show;
// nullptr when none.
std::shared_ptr<NavigationController> frontNavigationController(const Window& window);

}  // namespace ui
