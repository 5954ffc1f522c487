/*
 * Hosts a root view controller's view, tracks the first responder and the keyboard panel, and
 * routes touches and wheel turns to views. Each finger has an entry in touches_, made at its start
 * from a hit test; later phases go through deliver, which feeds gesture recognisers first and the
 * touched view after them, then drops the entry when the finger lifts or is cancelled. A touch
 * that hit no view gets no entry, so its later phases are ignored. A change of first responder may
 * show or hide the keyboard, which observers learn of through notifications.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyboardWindow.h"
#include "platform/ui/PickerWheels.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// The view and recognisers are picked once, when the finger lands, and held by shared pointers. A
// finger that slides off its view therefore still reports to that view.
struct Window::ActiveTouch {
    Touch touch;
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Once set, the view has had its touchesCancelled and gets no further phase of this touch.
    bool cancelledInView = false;
};

Window::Window(Rect frame) : View(frame.isEmpty() ? Screen::main().bounds() : frame) {}

Window::~Window() { Application::shared().unregisterWindow(this); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (rootViewController_ == controller) return;
    auto old = rootViewController_;
    // Appearance calls are sent only if the window is unhidden and listed by the application. For
    // a window not yet shown, makeKeyAndVisible sends them later.
    const bool visible = !isHidden() && std::ranges::count(Application::shared().windows(), this) > 0;
    if (old) {
        if (visible) old->beginAppearance(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearance(false);
    }
    rootViewController_ = std::move(controller);
    if (rootViewController_) {
        auto v = rootViewController_->view();
        v->setFrame(bounds());
        v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        if (visible) rootViewController_->beginAppearance(true, false);
        insertSubview(v, 0);
        if (visible) rootViewController_->endAppearance(false);
    }
}

void Window::makeKeyAndVisible() {
    // Must be read before setHidden(false), which changes the answer. A window that was already
    // visible gave its controller the appearance calls in setRootViewController, and repeating
    // them here would unbalance them.
    const bool wasVisible = std::ranges::count(Application::shared().windows(), this) > 0 && !isHidden();
    setHidden(false);
    Application::shared().setKeyWindow(this);
    if (!wasVisible && rootViewController_) {
        rootViewController_->beginAppearance(true, false);
        rootViewController_->endAppearance(false);
    }
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

Rect Window::keyboardFrame() const {
    const Rect b = bounds();
    return Rect::make(0, b.height() - kKeyboardHeight, b.width(), kKeyboardHeight);
}

KeyboardWindow* Window::keyboardWindow() const {
    return keyboardWindow_.get();
}

void Window::setFirstResponder(Responder* responder) {
    Responder* old = firstResponder_;
    if (old == responder) return;
    // Stored before anyone is told, so keyboard observers and the old responder already see the
    // new one.
    firstResponder_ = responder;
    const bool wantKeyboard = responder && responder->isTextInput();
    // Moving between two text inputs posts nothing, as the keyboard is already up. A KeyboardHold
    // delays hiding but not showing: with one hold alive, going from a text field to null leaves
    // the keyboard up until that hold ends.
    if (wantKeyboard != keyboardVisible_ && (wantKeyboard || keyboardHolds_ == 0)) postKeyboard(wantKeyboard);
    if (old) old->didResignFirstResponder();
}

// Keeps the window alive as long as the hold, so the window must already be owned by a shared
// pointer.
Window::KeyboardHold::KeyboardHold(Window& window) : window_(window.shared_from_this()) {
    ++window.keyboardHolds_;
}

Window::KeyboardHold::~KeyboardHold() {
    auto& window = static_cast<Window&>(*window_);
    // Holds nest, and only the last one to end compares the keyboard with the current responder.
    // If focus went away and came back to a text input meanwhile, nothing is posted.
    if (--window.keyboardHolds_ > 0) return;
    const bool wantKeyboard = window.firstResponder_ && window.firstResponder_->isTextInput();
    if (wantKeyboard != window.keyboardVisible_) window.postKeyboard(wantKeyboard);
}

// Goes through setFirstResponder, so the keyboard may hide and the responder still gets
// didResignFirstResponder; it must be able to take that call.
void Window::forgetResponder(const Responder* responder) {
    if (firstResponder_ == responder) setFirstResponder(nullptr);
}

void Window::postKeyboard(bool show) {
    const Rect b = bounds();
    const Rect up = keyboardFrame();
    const Rect down = Rect::make(0, b.height(), b.width(), kKeyboardHeight);
    // Set before posting, so an observer that changes the first responder compares against the new
    // state.
    keyboardVisible_ = show;
    postKeyboardFrame(show ? down : up, show ? up : down, kKeyboardDuration);
}

void Window::postKeyboardFrame(const Rect& beginFrame, const Rect& endFrame, double duration) {
    // The top of the end frame decides. In a window 800 high, a top of 500 counts as showing,
    // while 800, exactly at the bottom edge, counts as hiding.
    const bool showing = endFrame.minY() < bounds().height();
    shownKeyboardFrame_ = showing ? endFrame.intersection(bounds()) : Rect{};
    if (shownKeyboardFrame_.isEmpty()) {
        keyboardWindow_.reset();
    } else {
        if (!keyboardWindow_) keyboardWindow_ = std::make_shared<KeyboardWindow>(frame());
        keyboardWindow_->setPanelFrame(shownKeyboardFrame_);
    }
    base::UserInfo info{
        {"beginFrame", beginFrame}, {"endFrame", endFrame}, {"duration", duration}, {"curve", 7}};
    auto& center = base::NotificationCenter::defaultCenter();
    // The panel and shownKeyboardFrame_ are already up to date here. The "did" notifications
    // follow at once, without waiting for the duration to pass.
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
    center.post(kKeyboardDidChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, nullptr, info);
}

// --- Touches

void Window::touchBegan(int id, Point windowPoint) {
    auto hit = hitTest(windowPoint);
    if (!hit) return;
    auto active = std::make_shared<ActiveTouch>();
    active->view = hit;
    active->touch.id = id;
    active->touch.phase = TouchPhase::Began;
    // Filled in before the loop below, because recogniser delegates are shown this touch when
    // asked whether to take it.
    active->touch.windowLocation = active->touch.previousWindowLocation = windowPoint;
    active->touch.timestamp = base::Clock::uptime();
    active->touch.view = hit;
    active->touch.window = this;
    // Recognisers of the hit view and its ancestors, innermost first. A control's own
    // action wins over a tap recogniser on one of its ancestors, as on the phone.
    const bool hitIsControl = dynamic_cast<Control*>(hit.get()) != nullptr;
    for (View* v = hit.get(); v; v = v->superviewPtr()) {
        for (auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            if (hitIsControl && v != hit.get() && dynamic_cast<TapGestureRecognizer*>(r.get())) continue;
            if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, active->touch)) continue;
            active->recognizers.push_back(r);
        }
    }
    // Stored before deliver, which finds the touch by its id.
    touches_[id] = active;
    deliver(id, TouchPhase::Began, windowPoint);
}

void Window::touchMoved(int id, Point windowPoint) { deliver(id, TouchPhase::Moved, windowPoint); }

void Window::touchEnded(int id, Point windowPoint) { deliver(id, TouchPhase::Ended, windowPoint); }

void Window::touchCancelled(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // A cancel brings no position, so the last known one is reused.
    deliver(id, TouchPhase::Cancelled, it->second->touch.windowLocation);
}

bool Window::turnWheel(Point windowPoint, int notches) {
    if (notches == 0) return false;
    bool taken = false;
    for (auto view = hitTest(windowPoint); view; view = view->superview()) {
        if (auto* wheels = dynamic_cast<PickerWheels*>(view.get())) {
            if (wheels->turnWheelAt(view->convertPointFromView(windowPoint, nullptr), -notches)) return true;
            continue;
        }
        auto* scroll = dynamic_cast<ScrollView*>(view.get());
        if (!scroll || !scroll->isScrollEnabled()) continue;
        auto footer = scroll->refreshFooter();
        const Point lo = scroll->minContentOffset(), hi = scroll->maxContentOffset();
        // Content with no vertical range is passed over, unless a footer can still be pulled.
        if (hi.y <= lo.y && !footer) continue;
        taken = true;
        Point offset = scroll->contentOffset();
        // Positive notches lower the offset. At offset lo.y, a turn of 1 is clamped back to lo.y,
        // so nothing moves and the search goes on outwards.
        const double to = std::clamp(offset.y - notches * kWheelPoints, lo.y, hi.y);
        if (to != offset.y) {
            offset.y = to;
            scroll->setContentOffset(offset);
            return true;
        }
        if (notches < 0 && footer) {
            footer->pullPastEnd();
            return true;
        }
        // At its end in the turn's direction: the one around it scrolls (a text in a form).
    }
    // True if some scroll view could have taken the turn but stood at its end, even though nothing
    // moved.
    return taken;
}

void Window::deliver(int id, TouchPhase phase, Point windowPoint) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    auto active = it->second;  // keep it while delivering
    Touch& t = active->touch;
    t.previousWindowLocation = t.windowLocation;
    t.windowLocation = windowPoint;
    t.phase = phase;
    t.timestamp = base::Clock::uptime();
    const Touches touches{t};

    // The first recogniser that recognised wins; the others (unless they may recognise
    // together with it) fail. A recogniser may have begun between touches (a long press on
    // the clock): the others lose before they see this touch.
    const auto settleWinner = [&] {
        // The list runs from the innermost view outwards, so the innermost recogniser that has
        // recognised or is active wins.
        std::shared_ptr<GestureRecognizer> winner;
        for (auto& r : active->recognizers)
            if (r->hasRecognized() || r->isActive()) {
                winner = r;
                break;
            }
        if (!winner) return;
        for (auto& r : active->recognizers) {
            // Only recognisers still undecided can be made to lose; one that has already begun or
            // finished is left alone.
            if (r == winner || r->state() != GestureState::Possible) continue;
            auto d = r->delegate();
            auto dw = winner->delegate();
            // Consent from either delegate is enough. With no delegates, an undecided outer
            // recogniser is cancelled as soon as an inner tap recognises.
            const bool together = (d && d->gestureRecognizerShouldRecognizeSimultaneously(*r, *winner)) ||
                                  (dw && dw->gestureRecognizerShouldRecognizeSimultaneously(*winner, *r));
            if (!together) r->touchesCancelled(touches);
        }
        if (winner->cancelsTouchesInView() && !active->cancelledInView) {
            active->cancelledInView = true;
            active->view->touchesCancelled(touches);
        }
    };
    settleWinner();

    for (auto& r : std::vector(active->recognizers)) {
        if (r->state() == GestureState::Failed || r->state() == GestureState::Cancelled) continue;
        switch (phase) {
            case TouchPhase::Began: r->touchesBegan(touches); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: r->touchesMoved(touches); break;
            case TouchPhase::Ended: r->touchesEnded(touches); break;
            case TouchPhase::Cancelled: r->touchesCancelled(touches); break;
        }
        // Innermost first: once one has recognised, the outer ones lose before they see the
        // touch (two nested taps end together, and only the inner one acts, as on the phone).
        settleWinner();
    }

    // The view comes last, so a recogniser that wins on this very Ended and cancels touches in the
    // view turns the view's touchesEnded into touchesCancelled.
    if (!active->cancelledInView) {
        switch (phase) {
            case TouchPhase::Began: active->view->touchesBegan(touches); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: active->view->touchesMoved(touches); break;
            case TouchPhase::Ended: active->view->touchesEnded(touches); break;
            case TouchPhase::Cancelled: active->view->touchesCancelled(touches); break;
        }
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Erased before the check below, so this finger does not count as still feeding its own
        // recognisers. With a pinch listed by fingers 1 and 2, lifting 1 finds it under 2 and
        // skips the reset; lifting 2 finds no entry and resets it.
        touches_.erase(id);
        // A recogniser that another finger still feeds (a pinch) stays as it is until that
        // finger lifts too.
        for (auto& r : active->recognizers) {
            const bool fedElsewhere = std::ranges::any_of(touches_, [&](const auto& entry) {
                return std::ranges::count(entry.second->recognizers, r) > 0;
            });
            if (!fedElsewhere) r->reset();
        }
    }
}

}  // namespace ui
