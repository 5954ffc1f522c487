/*
 * Keeps a stack of screens as child view controllers, the last child being the top, and shows the
 * top one's view under a navigation bar. Pushes, pops and stack replacements finish a running
 * transition, change the children and pass the former top to changeTop(). That swaps the views at
 * once, begins the appearance callbacks and leaves their ends to finishTransition(), which runs
 * later from the main queue or sooner when another change comes. Taps on the back button and edge
 * swipes go through goBack(), where the top screen can refuse. The container's own appearance
 * callbacks are passed on to the top screen.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/base/Queue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// A pan that only starts near the left edge of its view, while there is a screen to go
// back to.
class EdgePanGestureRecognizer : public PanGestureRecognizer {
  public:
    using PanGestureRecognizer::PanGestureRecognizer;
    std::string className() const override { return "ScreenEdgePanGestureRecognizer"; }
    // Gets the first touch in the coordinates of the recognizer's view. While it is unset, the pan
    // fails on touch down.
    std::function<bool(Point)> mayStartAt;

    void touchesBegan(const Touches& touches) override {
        // The base class handles the touch first, so that Failed is the last state set when the
        // start is not allowed.
        PanGestureRecognizer::touchesBegan(touches);
        auto v = view();
        if (!v || !mayStartAt || !mayStartAt(touches.front().locationInView(v.get())))
            setState(GestureState::Failed);
    }
};

}  // namespace

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search begins with the controller itself, so a navigation controller returns itself. One
    // not owned by a shared_ptr gets nullptr, as the weak pointer is empty.
    for (auto c = std::const_pointer_cast<ViewController>(weak_from_this().lock()); c;
         c = c->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    }
    return nullptr;
}

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() {
    if (pendingCall_) pendingCall_->cancel();
}

std::shared_ptr<NavigationController> NavigationController::withRootViewController(
    std::shared_ptr<ViewController> root) {
    // Built in two steps because the push creates the bar, whose back handler captures
    // weak_from_this(). Inside the constructor that pointer would be empty and the back button
    // would do nothing.
    auto nav = std::make_shared<NavigationController>();
    nav->initWithRootViewController(root);
    return nav;
}

void NavigationController::initWithRootViewController(const std::shared_ptr<ViewController>& root) {
    pushViewController(root, false);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // Follows the chain of presented controllers to its end: if the top presents A and A presents
    // B, the result is B.
    auto shown = top;
    while (shown->presentedViewController()) shown = shown->presentedViewController();
    return shown;
}

bool NavigationController::onScreen() const {
    return isVisible() && isViewLoaded();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& viewController,
                                              bool animated) {
    // Null, the controller itself and a screen already on the stack are ignored, without any
    // callback.
    if (!viewController || viewController.get() == this) return;
    if (std::ranges::count(viewControllers(), viewController) > 0) return;
    // Comes before the old top is read, because finishing runs screen and delegate callbacks that
    // may change the stack.
    finishTransition();
    auto oldTop = topViewController();
    addChildViewController(viewController);
    viewController->didMoveToParentViewController(this);
    changeTop(oldTop, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // The root screen stays: with fewer than two screens nothing is popped and the result is
    // nullptr.
    if (viewControllers().size() < 2) return nullptr;
    finishTransition();
    auto oldTop = topViewController();
    // The screen is told while it is still a child. The local pointer keeps it alive after the
    // removal, for the callbacks and the caller.
    oldTop->willMoveToParentViewController(nullptr);
    oldTop->removeFromParentViewController();
    changeTop(oldTop, animated);
    return oldTop;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& viewController, bool animated) {
    // A copy, so that the iterator stays valid while callbacks and removals change the real stack.
    const auto stack = viewControllers();
    auto it = std::find(stack.begin(), stack.end(), viewController);
    // Nothing happens if the target is not on the stack or is already the top.
    if (it == stack.end() || it + 1 == stack.end()) return {};
    finishTransition();
    auto oldTop = topViewController();
    // With A, B, C, D and target B this is C, D, lowest first. All of them leave the stack, but of
    // the popped ones changeTop() gives appearance callbacks to the old top D alone.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack.end());
    for (auto& c : popped) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    changeTop(oldTop, animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (viewControllers().empty()) return {};
    return popToViewController(viewControllers().front(), animated);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    finishTransition();
    auto oldTop = topViewController();
    const auto old = viewControllers();
    // Everything is taken out and added again so that the children follow the new order. Going
    // from A, B, C to A, C, just B is told that it leaves; C is the top before and after, so
    // changeTop() merely refreshes the bar.
    for (auto& c : old) {
        if (std::ranges::count(controllers, c) == 0) c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    for (auto& c : controllers) {
        // Null entries and the controller itself are skipped, and of duplicates the first one sets
        // the position.
        if (!c || c.get() == this || std::ranges::count(viewControllers(), c) > 0) continue;
        addChildViewController(c);
        c->didMoveToParentViewController(this);
    }
    changeTop(oldTop, animated);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // Created on first use, which can be before the view loads, since changeTop() refreshes the
    // bar even then.
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>(
            Rect::make(0, 0, Screen::main().bounds().width(), NavigationBar::kHeight));
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        bar_->onBack = [weakSelf] {
            auto self = std::dynamic_pointer_cast<NavigationController>(weakSelf.lock());
            // Back taps during a transition are dropped, so a quick double tap pops one screen.
            if (self && !self->isTransitioning()) self->goBack(true);
        };
    }
    return bar_;
}

Rect NavigationController::contentFrame() {
    const Rect b = view()->bounds();
    // A view of 320 by 568 gives the content y = 64 and a height of 504, or the whole bounds with
    // the bar hidden. The height stops at 0 in a view lower than the bar.
    if (barHidden_) return b;
    return Rect::make(b.x(), b.y() + NavigationBar::kHeight, b.width(),
                      std::max(0.0, b.height() - NavigationBar::kHeight));
}

void NavigationController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::white());
    setView(v);
    auto bar = navigationBar();
    // The bar may have been created earlier, so its frame and hidden state are set again here.
    bar->setFrame(Rect::make(0, 0, v->bounds().width(), NavigationBar::kHeight));
    bar->setHidden(barHidden_);
    // The bar must be in the view before layoutTop() runs, which inserts the top screen's view
    // below it.
    v->addSubview(bar);
    auto pop = interactivePopGestureRecognizer();
    v->addGestureRecognizer(pop);
    layoutTop();
    refreshBar();
}

std::shared_ptr<PanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!popRecognizer_) {
        auto pan = std::make_shared<EdgePanGestureRecognizer>();
        // The recognizer is owned by this controller, so its closures hold the controller weakly
        // to avoid a cycle.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        pan->mayStartAt = [weakSelf](Point p) {
            auto self = std::dynamic_pointer_cast<NavigationController>(weakSelf.lock());
            return self && self->viewControllers().size() > 1 && !self->isTransitioning() &&
                   p.x <= self->interactivePopEdgeWidth;
        };
        pan->addTarget([weakSelf](GestureRecognizer&) {
            if (auto self = std::dynamic_pointer_cast<NavigationController>(weakSelf.lock()))
                self->swipeBackChanged();
        });
        popRecognizer_ = pan;
    }
    return popRecognizer_;
}

void NavigationController::swipeBackChanged() {
    auto& pan = *popRecognizer_;
    // The drag does not move the screen along; the decision is made once, when the finger lifts.
    if (pan.state() != GestureState::Ended) return;
    const Point moved = pan.translationInView(nullptr);
    // At a width of 320 the drag must pass about 106.7 points, or the horizontal speed at release
    // must exceed 500.
    const double width = isViewLoaded() ? view()->bounds().width() : Screen::main().bounds().width();
    // Far enough, or flicked: the top screen goes.
    if (moved.x > width / 3 || pan.velocityInView(nullptr).x > 500) goBack(true);
}

void NavigationController::goBack(bool animated) {
    if (viewControllers().size() < 2) return;
    // Just the user's ways back ask the screen; a direct call to popViewControllerAnimated() does
    // not.
    if (auto top = topViewController(); top && !top->shouldPopOnBack()) return;
    popViewControllerAnimated(animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    // Before the view loads it is enough to keep the flag, as loadView() applies it.
    if (!isViewLoaded()) return;
    navigationBar()->setHidden(hidden);
    // contentFrame() depends on barHidden_, so the top view has to grow or shrink with the change.
    layoutTop();
}

void NavigationController::layoutTop() {
    if (!isViewLoaded()) return;
    auto top = topViewController();
    if (!top) return;
    auto v = top->view();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Placed below the bar so that the content does not cover it.
    if (v->superviewPtr() != view().get()) view()->insertSubviewBelow(v, bar_.get());
}

void NavigationController::titleChanged(const ViewController& controller) {
    // A title change in the screen below is left to the bar, which compares its items before
    // layout and touches.
    if (topViewController().get() == &controller) refreshBar();
}

void NavigationController::refreshBar() {
    const auto& stack = viewControllers();
    auto top = topViewController();
    // With A, B, C on the stack the bar gets C and B. A lone root has no previous screen and so no
    // back button.
    auto previous = stack.size() > 1 ? stack[stack.size() - 2] : nullptr;
    navigationBar()->showItems(top, previous);
}

// Expects the stack to be changed already and oldTop to be read before that change.
void NavigationController::changeTop(const std::shared_ptr<ViewController>& oldTop, bool animated) {
    auto newTop = topViewController();
    if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
    if (!isViewLoaded()) {
        refreshBar();
        return;
    }
    // The screens below may have changed even though the top did not, and the back button depends
    // on them.
    if (oldTop == newTop) {
        refreshBar();
        return;
    }
    const bool visible = onScreen();
    if (newTop) newTop->view();  // loaded (viewDidLoad) before it is announced
    if (visible && newTop) {
        if (auto d = delegate()) d->willShowViewController(*this, *newTop, animated);
        newTop->beginAppearance(true, animated);
    }
    if (visible && oldTop) oldTop->beginAppearance(false, animated);
    // The end state applies at once: the old view leaves, the new one is in place.
    if (oldTop && oldTop->isViewLoaded() && oldTop->view()->superviewPtr() == view().get())
        oldTop->view()->removeFromSuperview();
    layoutTop();
    refreshBar();
    if (!visible) return;
    // Holds both screens strongly, so a popped one lives until its endAppearance() has run.
    pending_ = Pending{true, oldTop, newTop, animated};
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // A finish that was queued for an earlier transition carries an older number and is ignored.
    // This matters most without animation, where no handle is kept to cancel it.
    const unsigned id = ++transitionId_;
    auto finish = [weakSelf, id] {
        auto self = std::dynamic_pointer_cast<NavigationController>(weakSelf.lock());
        if (self && self->transitionId_ == id) self->finishTransition();
    };
    // Even without animation the finish is queued, so the end callbacks come after the push or pop
    // has returned.
    if (animated)
        pendingCall_ = base::mainQueue().asyncAfter(kTransitionDuration, finish);
    else
        base::mainQueue().async(finish);
}

void NavigationController::finishTransition() {
    if (!pending_.active) return;
    auto p = std::move(pending_);
    // Moving leaves the `active` flag set, so the record is reset explicitly. This precedes the
    // callbacks: if one of them pushes or pops, the nested finishTransition() returns at once and
    // does not end the same transition twice.
    pending_ = Pending{};
    if (pendingCall_) pendingCall_->cancel();
    pendingCall_.reset();
    if (p.from) p.from->endAppearance(p.animated);
    if (p.to) p.to->endAppearance(p.animated);
    // Screens set their titles and items while appearing.
    refreshBar();
    // The callbacks above may have changed the top, and a screen that is no longer there is not
    // announced as shown.
    if (p.to && p.to == topViewController()) {
        if (auto d = delegate()) d->didShowViewController(*this, *p.to, p.animated);
    }
}

void NavigationController::viewWillAppear(bool animated) {
    // Ends a transition still under way before the top screen gets a new beginAppearance(), so
    // that the begin and end calls stay paired.
    finishTransition();
    layoutTop();
    if (auto top = topViewController()) {
        if (auto d = delegate()) d->willShowViewController(*this, *top, animated);
        top->beginAppearance(true, animated);
    }
    refreshBar();
    if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController()) {
        top->endAppearance(animated);
        // Read again after endAppearance(), during which the screen may have set its title or
        // items.
        refreshBar();
        if (auto d = delegate()) d->didShowViewController(*this, *top, animated);
    }
}

void NavigationController::viewWillDisappear(bool animated) {
    // The top screen first gets the end of its pending appearance, then the start of its
    // disappearance, which viewDidDisappear() completes.
    finishTransition();
    if (auto top = topViewController()) top->beginAppearance(false, animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto top = topViewController()) top->endAppearance(animated);
}

namespace {

// Searches depth first and stops at the first navigation controller, without looking inside it. In
// a tab bar controller just the selected tab counts; elsewhere the children are tried from last to
// first.
std::shared_ptr<NavigationController> frontNavigationIn(const std::shared_ptr<ViewController>& controller) {
    if (!controller) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) return nav;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller))
        return frontNavigationIn(tabs->selectedViewController());
    const auto& children = controller->childViewControllers();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // isViewLoaded() is tested first because asking for view() would load it. Children with no
        // visible area in the window are passed over.
        if (!(*it)->isViewLoaded() || (*it)->view()->shownRectInWindow().isEmpty()) continue;
        if (auto nav = frontNavigationIn(*it)) return nav;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<NavigationController> frontNavigationController(const Window& window) {
    // The front-most controller's view among the window's subviews (the root's view, then what
    // is presented over it), alerts aside.
    const auto& subs = window.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto controller = (*it)->viewDelegate();
        if (!controller || (*it)->isHidden() || std::dynamic_pointer_cast<AlertController>(controller))
            continue;
        // If the front controller contains no navigation controller, the search goes on with the
        // views behind it.
        if (auto nav = frontNavigationIn(controller)) return nav;
    }
    return nullptr;
}

}  // namespace ui
