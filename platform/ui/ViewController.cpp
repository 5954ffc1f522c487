/*
 * Runs a screen's life: makes its view on first access, moves it through the appearance states,
 * and links it to parents, children and modal controllers. An appearance change comes in two
 * halves, beginAppearance and later endAppearance; modal calls send the first at once and queue
 * the second, 0.3 s later when animated. Links down (children, presented) own their controller
 * while links up (parent, presenter) are weak, so a chain does not keep itself alive in a cycle.
 */
#include "platform/ui/ViewController.h"

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The slot is made on first use and never freed, so the pointer held by the reset callback stays
// valid.
ViewController::AppearanceObserver& appearanceObserverSlot() {
    static auto* observer = [] {
        auto* made = new ViewController::AppearanceObserver;
        base::registerReset([made] { *made = nullptr; });
        return made;
    }();
    return *observer;
}

}  // namespace

void ViewController::setAppearanceObserver(AppearanceObserver observer) {
    appearanceObserverSlot() = std::move(observer);
}

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// While loadView runs, loadingView_ makes a nested view() return nullptr instead of recursing. A
// view given through setView beforehand skips both loadView and viewDidLoad.
std::shared_ptr<View> ViewController::view() {
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Covers an override of loadView that sets no view.
        if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

// Call it once a shared_ptr owns the controller: in a constructor weak_from_this() is empty and
// the view would get no delegate. Clearing before setting keeps the link when the same view is
// passed again.
void ViewController::setView(std::shared_ptr<View> view) {
    if (view_) view_->setViewDelegate({});
    view_ = std::move(view);
    if (view_) view_->setViewDelegate(weak_from_this());
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(Color::white());
    setView(v);
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.title = title;
    // An item not made yet is left alone; tabBarItem() copies the title when it makes one.
    if (tabBarItem_) tabBarItem_->setTitle(title);
    if (auto navigation = navigationController()) navigation->titleChanged(*this);
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        if (!title_.empty()) tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

// A repeated call in the same direction returns early, so hooks, observer and children hear of it
// once. An opposite call may interrupt: Appearing goes straight to Disappearing, and the next
// endAppearance completes that direction.
void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // Loads the view first, so that viewDidLoad precedes viewWillAppear.
        view();
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // A copy: the observer may replace itself while it runs.
    if (auto observer = appearanceObserverSlot()) observer(*this, appearing);
    for (const auto& child : childrenShownWithView()) child->beginAppearance(appearing, animated);
}

// Completes whichever half was begun; with none pending it does nothing and does not reach the
// children.
void ViewController::endAppearance(bool animated) {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        if (view_) {
            viewWillLayoutSubviews();
            view_->layoutIfNeeded();
            viewDidLayoutSubviews();
        }
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    for (const auto& child : childrenShownWithView()) child->endAppearance(animated);
}

// Returns a copy, so a child's hook can change children_ while the callers loop. Children without
// a loaded view are skipped rather than made to load one.
std::vector<std::shared_ptr<ViewController>> ViewController::childrenShownWithView() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    if (!shouldAutomaticallyForwardAppearanceMethods() || !view_) return shown;
    for (const auto& child : children_) {
        if (child->isViewLoaded() && child->view_->isDescendantOf(view_.get())) shown.push_back(child);
    }
    return shown;
}

// Leaves any old parent first, so the child is in one children_ list at a time. Its view is not
// added to the hierarchy here.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = weak_from_this();
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Keeps this controller alive when the parent's list held its last owner.
    auto self = shared_from_this();
    std::erase(parent->children_, self);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

Responder* ViewController::nextResponder() const {
    if (view_) {
        if (auto* sup = view_->superviewPtr()) return sup;
    }
    if (auto parent = parent_.lock()) return parent.get();
    if (auto presenting = presenting_.lock()) return presenting.get();
    return nullptr;
}

Window* ViewController::responderWindow() const { return view_ ? view_->window() : nullptr; }

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    // Present from the top of the chain of presented controllers, as the phone does.
    if (presented_) {
        // If A shows B, A's call to present C is passed on to B.
        presented_->presentViewController(controller, animated, std::move(completion));
        return;
    }
    Window* window = responderWindow();
    if (!window) {
        // Nothing on screen to present over; the call is ignored, as on the phone.
        return;
    }
    presented_ = controller;
    controller->presenting_ = weak_from_this();
    auto presentedView = controller->view();
    presentedView->setFrame(window->bounds());
    controller->beginAppearance(true, animated);
    beginAppearance(false, animated);
    window->addSubview(presentedView);
    const double duration = animated ? 0.3 : 0;
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The presenter is held weakly: if it goes before the transition ends, its endAppearance is
    // skipped but the completion still runs.
    base::mainQueue().asyncAfter(duration, [weakSelf, controller, animated, completion = std::move(completion)] {
        controller->endAppearance(animated);
        if (auto self = weakSelf.lock()) self->endAppearance(animated);
        if (completion) completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Called on the presented controller, it asks its presenter to dismiss it.
    if (!presented_) {
        if (auto presenter = presenting_.lock()) {
            presenter->dismissViewControllerAnimated(animated, std::move(completion));
        } else if (completion) {
            base::mainQueue().async(std::move(completion));
        }
        return;
    }
    auto controller = presented_;
    // With A showing B and B showing C, dismissing from A first takes C down from B.
    if (controller->presented_) controller->dismissViewControllerAnimated(false);
    controller->beginAppearance(false, animated);
    beginAppearance(true, animated);
    const double duration = animated ? 0.3 : 0;
    auto self = shared_from_this();
    // Cleared at once, so a new presentation during the transition starts here instead of being
    // passed to the leaving controller.
    presented_.reset();
    base::mainQueue().asyncAfter(duration, [self, controller, animated, completion = std::move(completion)] {
        if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
        controller->presenting_.reset();
        controller->endAppearance(animated);
        self->endAppearance(animated);
        if (completion) completion();
    });
}

}  // namespace ui
