#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBar;
class TabBarController;

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a person's tap on a tab changes the selection (not for selection in code).
    virtual bool shouldSelectViewController(TabBarController& tabBarController,
                                            ViewController& viewController) {
        return true;
    }
    virtual void didSelectViewController(TabBarController& tabBarController, ViewController& viewController) {
    }
};

// Tabs of screens with a 49-point bar at the bottom. The selected screen's view fills the
// area above the bar (all of the view while the bar is hidden). Changing the selection
// sends the incoming screen's viewWillAppear, the outgoing one's viewWillDisappear, then
// viewDidDisappear and viewDidAppear, at once. While the selected navigation controller
// holds a screen that hides the bottom bar when pushed, the bar is hidden.
class TabBarController : public ViewController {
  public:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    TabBarController();
    ~TabBarController() override;
    std::string className() const override { return "TabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return childViewControllers();
    }
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                            bool animated = false);

    size_t selectedIndex() const { return selected_; }
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& viewController);

    std::shared_ptr<TabBar> tabBar();

    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // A person's tap on tab index: asks the delegate, selects, tells the delegate.
    void selectByTap(size_t index);
    // Hides or shows the bar for the selected stack's hides-bottom-bar screens (navigation
    // controllers call it when their stack changes).
    void updateTabBarVisibility();
    bool isTabBarHiddenByPush() const { return hiddenByPush_; }
    Rect contentFrame();

    void loadView() override;
    // It sends the appearance calls to the child it shows itself.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    void showSelected();
    std::shared_ptr<TabBar> bar_;
    size_t selected_ = kNotFound;
    bool hiddenByPush_ = false;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
