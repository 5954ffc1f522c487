/*
 * Holds a set of child screens and shows the view of one of them above a tab bar. Taps arrive
 * through the bar's onSelect and selectByTap, which asks the delegate; code selects through
 * setSelectedIndex directly, without the delegate. Both end in showSelected, which sizes the
 * child's view and puts it under the bar. `selected_` indexes viewControllers(), and the bar's
 * buttons must keep the same order. The controller also passes its own appearance calls on to the
 * selected child.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"

namespace ui {

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    // The walk starts at the screen itself, so a tab bar controller gets itself.
    for (auto c = std::const_pointer_cast<ViewController>(weak_from_this().lock()); c;
         c = c->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) return tabs;
    }
    return nullptr;
}

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!bar_) {
        const Rect screen = Screen::main().bounds();
        bar_ = std::make_shared<TabBar>(
            Rect::make(0, screen.height() - TabBar::kHeight, screen.width(), TabBar::kHeight));
        // Captured once, when the bar is made, so the first call must come after a shared_ptr owns
        // the controller; otherwise taps would find no controller. Weak, since the controller owns
        // the bar.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        bar_->onSelect = [weakSelf](size_t index) {
            if (auto self = std::dynamic_pointer_cast<TabBarController>(weakSelf.lock()))
                self->selectByTap(index);
        };
    }
    return bar_;
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                          bool animated) {
    // Read before the children change, because it is looked up by index in the child list.
    auto oldSelected = selectedViewController();
    const bool visible = isVisible() && isViewLoaded();
    // Walks a copy, as the loop takes children out of the list. Controllers that stay are taken
    // out too and added again below, which gives them the new order; only those leaving have their
    // view removed and their disappearance reported.
    for (auto& c : std::vector(viewControllers())) {
        if (std::ranges::count(controllers, c) == 0) {
            if (c == oldSelected && visible) c->beginAppearance(false, false);
            if (c->isViewLoaded() && isViewLoaded() && c->view()->superviewPtr() == view().get())
                c->view()->removeFromSuperview();
            if (c == oldSelected && visible) c->endAppearance(false);
            c->willMoveToParentViewController(nullptr);
        }
        c->removeFromParentViewController();
    }
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : controllers) {
        // Null, the controller itself and duplicates are skipped before an item is collected, so
        // items and children keep matching indexes.
        if (!c || c.get() == this || std::ranges::count(viewControllers(), c) > 0) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
        items.push_back(c->tabBarItem());
    }
    tabBar()->setItems(items);
    // The selected screen is followed to its new place: with B selected in {A, B}, a change to {B,
    // A} gives 0. If it is gone, the old index is kept when still in range, else the first tab is
    // taken.
    size_t index = kNotFound;
    if (oldSelected) {
        auto it = std::ranges::find(viewControllers(), oldSelected);
        if (it != viewControllers().end()) index = size_t(it - viewControllers().begin());
    }
    if (index == kNotFound && !viewControllers().empty())
        index = selected_ < viewControllers().size() ? selected_ : 0;
    // Cleared so that setSelectedIndex below does not return early when the new screen has the old
    // index, and does not treat it as the outgoing screen.
    selected_ = kNotFound;
    // The same screen stays selected, so its view stays in place and it gets no appearance calls.
    if (oldSelected && index != kNotFound && viewControllers()[index] == oldSelected) {
        selected_ = index;
        tabBar()->setSelectedIndex(index);
        updateTabBarVisibility();
        return;
    }
    if (index != kNotFound) setSelectedIndex(index);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    const auto& cs = viewControllers();
    return selected_ < cs.size() ? cs[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& viewController) {
    auto it = std::ranges::find(viewControllers(), viewController);
    if (it != viewControllers().end()) setSelectedIndex(size_t(it - viewControllers().begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= viewControllers().size() || index == selected_) return;
    // Has to be read before `selected_` changes.
    auto oldSelected = selectedViewController();
    auto newSelected = viewControllers()[index];
    selected_ = index;
    tabBar()->setSelectedIndex(index);
    // Without a view just the index is recorded; loadView shows the screen later.
    if (!isViewLoaded()) return;
    const bool visible = isVisible();
    // The begin calls come before the views are swapped and the end calls after. When the
    // controller is not visible they are left out, and viewWillAppear starts the child's
    // appearance later.
    if (visible) {
        newSelected->beginAppearance(true, false);
        if (oldSelected) oldSelected->beginAppearance(false, false);
    }
    if (oldSelected && oldSelected->isViewLoaded() && oldSelected->view()->superviewPtr() == view().get())
        oldSelected->view()->removeFromSuperview();
    showSelected();
    if (visible) {
        if (oldSelected) oldSelected->endAppearance(false);
        newSelected->endAppearance(false);
    }
}

void TabBarController::selectByTap(size_t index) {
    if (index >= viewControllers().size()) return;
    auto target = viewControllers()[index];
    // Keeps the controller alive if a delegate callback drops the last other reference to it.
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    if (auto d = delegate(); d && !d->shouldSelectViewController(*this, *target)) return;
    setSelectedIndex(index);
    // Also sent for a tap on the tab already selected, where setSelectedIndex does nothing.
    if (auto d = delegate()) d->didSelectViewController(*this, *target);
}

void TabBarController::updateTabBarVisibility() {
    bool hide = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        // The root is not counted, as it was not pushed; the test for an empty stack keeps begin()
        // from stepping past the end.
        const auto& stack = nav->viewControllers();
        // The bar stays hidden while a screen that hides it is anywhere in the stack.
        hide = std::ranges::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                                   [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    }
    // Acts only on a change, so a bar the app has hidden itself is not shown again by each call.
    if (hide == hiddenByPush_) return;
    hiddenByPush_ = hide;
    tabBar()->setHidden(hide);
    if (isViewLoaded()) {
        if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
            selected->view()->setFrame(contentFrame());
    }
}

Rect TabBarController::contentFrame() {
    const Rect b = view()->bounds();
    // Asks the bar itself, so hiding by the app counts as well as hiding by a push. With the bar
    // shown, a view 568 high leaves 519.
    if (tabBar()->isHidden()) return b;
    return Rect::make(b.x(), b.y(), b.width(), std::max(0.0, b.height() - TabBar::kHeight));
}

void TabBarController::showSelected() {
    auto selected = selectedViewController();
    if (!selected || !isViewLoaded()) return;
    // Before contentFrame(), whose height depends on whether the bar is hidden.
    updateTabBarVisibility();
    auto v = selected->view();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Inserted below the bar so that the bar stays on top and can be tapped.
    if (v->superviewPtr() != view().get()) view()->insertSubviewBelow(v, bar_.get());
}

void TabBarController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::white());
    // The view must be set and the bar added before showSelected, which needs a loaded view and
    // inserts the child below the bar.
    setView(v);
    auto bar = tabBar();
    bar->setFrame(
        Rect::make(0, v->bounds().height() - TabBar::kHeight, v->bounds().width(), TabBar::kHeight));
    v->addSubview(bar);
    showSelected();
}

void TabBarController::viewWillAppear(bool animated) {
    // Repeated at each appearance, so a frame or bar state that changed since loading is brought
    // up to date before the child appears.
    showSelected();
    if (auto s = selectedViewController()) s->beginAppearance(true, animated);
}

void TabBarController::viewDidAppear(bool animated) {
    if (auto s = selectedViewController()) s->endAppearance(animated);
}

void TabBarController::viewWillDisappear(bool animated) {
    // Starts the child's disappearance; viewDidDisappear ends it, on whichever child is selected
    // by then.
    if (auto s = selectedViewController()) s->beginAppearance(false, animated);
}

void TabBarController::viewDidDisappear(bool animated) {
    if (auto s = selectedViewController()) s->endAppearance(animated);
}

}  // namespace ui
