/*
 * Turns the touches of a view into tap, long press, pan, pinch and swipe gestures. The began,
 * moved and ended handlers of each kind first let the base class merge the touches into touches_,
 * then compare positions and clock times and call setState(), which asks the delegate and runs the
 * actions. reset() has to come between touch sequences, since nothing else here brings an ended or
 * failed recogniser back to Possible. Several handlers read touches.front(), so the lists
 * delivered must not be empty.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Timer.h"
#include "platform/ui/View.h"

namespace ui {
namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

std::shared_ptr<View> GestureRecognizer::view() const {
    return view_ ? view_->weak_from_this().lock() : nullptr;
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) return {};
    return touches_.front().locationInView(view);
}

// Touches are matched by id and updated in place, so touches_ keeps the order of arrival and its
// front stays the first finger. A lifted touch remains in the list, with its last phase, until
// reset().
void GestureRecognizer::remember(const Touches& touches) {
    for (auto& t : touches) {
        bool found = false;
        for (auto& mine : touches_) {
            if (mine.id == t.id) {
                mine = t;
                found = true;
            }
        }
        if (!found) touches_.push_back(t);
    }
}

// The delegate is asked only on the way out of Possible: at Ended for a tap or swipe, at Began for
// a pan, whose later Ended is not asked about again. A refusal ends in Failed and runs no action.
void GestureRecognizer::setState(GestureState state) {
    if (state == GestureState::Began || state == GestureState::Ended) {
        if (state_ == GestureState::Possible) {
            if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) {
                state_ = GestureState::Failed;
                return;
            }
        }
    }
    // Set before the actions run, so that they read the new state from the recogniser they are
    // given.
    state_ = state;
    if (state == GestureState::Failed || state == GestureState::Possible) return;
    // An action may drop the last owner of this recogniser; self keeps it alive until the loop is
    // done. It also means a recogniser must be held by a shared_ptr before its state changes.
    auto self = shared_from_this();
    // The loop goes over a copy, because an action may add or remove targets while it runs.
    for (auto action : std::vector(actions_))
        if (action) action(*this);
}

void GestureRecognizer::touchesBegan(const Touches& touches) { remember(touches); }
void GestureRecognizer::touchesMoved(const Touches& touches) { remember(touches); }
void GestureRecognizer::touchesEnded(const Touches& touches) { remember(touches); }
void GestureRecognizer::touchesCancelled(const Touches& touches) {
    remember(touches);
    // Actions that saw the gesture begin are told of its cancelling; one that had not begun fails
    // without running any.
    if (isActive()) setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

// --- Tap

void TapGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    const double now = base::Clock::uptime();
    // With a lift at 10.00, a touch at 10.30 goes on counting and one at 10.40 starts again from
    // zero. lastEnd_ is negative until the first lift.
    if (taps_ > 0 && lastEnd_ >= 0 && now - lastEnd_ > 0.35) taps_ = 0;
    start_ = touches.front().windowLocation;
}

void TapGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (distance(touches.front().windowLocation, start_) > 10) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() != GestureState::Possible) return;
    // Checked again because the lifting position may differ from that of the last move.
    if (distance(touches.front().windowLocation, start_) > 10) {
        setState(GestureState::Failed);
        return;
    }
    ++taps_;
    lastEnd_ = base::Clock::uptime();
    // When two taps are required, the first lift leaves the state at Possible with taps_ at 1, and
    // the second lift ends the gesture.
    if (taps_ >= numberOfTapsRequired) setState(GestureState::Ended);
}

void TapGestureRecognizer::reset() {
    // A multi-tap gesture keeps counting across touch sequences until it ends or fails.
    if (state() != GestureState::Possible || taps_ >= numberOfTapsRequired) taps_ = 0;
    // Comes last: it sets the state back to Possible, which the test above has to read first.
    GestureRecognizer::reset();
}

// --- Long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    start_ = touches.front().windowLocation;
    // A further touch restarts the wait, so at most one timer is pending.
    stopTimer();
    // The timer holds only a weak reference, so a pending press does not keep the recogniser
    // alive.
    std::weak_ptr<GestureRecognizer> weak = shared_from_this();
    timer_ = base::Timer::scheduled(minimumPressDuration, false, [weak](base::Timer&) {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (self && self->state() == GestureState::Possible) self->setState(GestureState::Began);
    }, base::RunLoopMode::Common);
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    if (distance(touches.front().windowLocation, start_) <= allowableMovement) {
        if (isActive()) setState(GestureState::Changed);
        return;
    }
    // Leaving the allowed distance fails the press only before it has begun; afterwards every move
    // is reported as Changed, however far it goes.
    if (isActive()) {
        setState(GestureState::Changed);
    } else {
        stopTimer();
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    stopTimer();
    if (isActive()) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& touches) {
    stopTimer();
    GestureRecognizer::touchesCancelled(touches);
}

void LongPressGestureRecognizer::reset() {
    stopTimer();
    GestureRecognizer::reset();
}

// --- Pan

void PanGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    startWindow_ = lastWindow_ = touches.front().windowLocation;
    lastTime_ = base::Clock::uptime();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    const Point p = touches.front().windowLocation;
    const double now = base::Clock::uptime();
    const double dt = now - lastTime_;
    // Velocity covers the last move alone: 6 points in 0.016 s give 375 points a second. Two moves
    // at the same clock time keep the earlier value, which avoids a division by zero.
    if (dt > 0) velocity_ = {(p.x - lastWindow_.x) / dt, (p.y - lastWindow_.y) / dt};
    lastWindow_ = p;
    lastTime_ = now;
    if (state() == GestureState::Possible) {
        // The position and velocity are already stored, so the action run at Began sees the move
        // that crossed the threshold.
        if (distance(p, startWindow_) >= 10) setState(GestureState::Began);
    } else if (isActive()) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (isActive()) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    return {lastWindow_.x - startWindow_.x, lastWindow_.y - startWindow_.y};
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    // Moves the start so that the translation reads as asked: with the finger at x 150, setting 0
    // puts the start at 150, and a move to 160 then reports 10.
    startWindow_ = {lastWindow_.x - translation.x, lastWindow_.y - translation.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return velocity_; }

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    velocity_ = {};
}

// --- Pinch

std::vector<Point> PinchGestureRecognizer::fingers() const {
    std::vector<Point> out;
    for (auto& t : touches_) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
        out.push_back(t.windowLocation);
        if (out.size() == 2) break;
    }
    return out;
}

double PinchGestureRecognizer::distance() const {
    auto f = fingers();
    // Zero stands for fewer than two fingers down; touchesMoved() and setScale() test for it
    // before dividing.
    return f.size() == 2 ? ui::distance(f[0], f[1]) : 0;
}

Point PinchGestureRecognizer::locationInView(const View* view) const {
    std::vector<const Touch*> down;
    for (auto& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled && down.size() < 2) down.push_back(&t);
    // Once every finger has lifted, the first remembered touch still gives a location, so an
    // action run at Ended can ask for one.
    if (down.empty()) return GestureRecognizer::locationInView(view);
    Point sum;
    for (auto* t : down) {
        const Point p = t->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    return {sum.x / double(down.size()), sum.y / double(down.size())};
}

void PinchGestureRecognizer::setScale(double scale) {
    // The next moves count from the present distance, reported as scale.
    const double d = distance();
    // setScale(1) at distance 200 makes 200 the start, so a move to 220 reports 1.1.
    if (d > 0 && scale > 0) startDistance_ = d / scale;
    scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (state() == GestureState::Possible && fingers().size() == 2) {
        startDistance_ = distance();
        scale_ = 1;
        velocity_ = 0;
        lastTime_ = base::Clock::uptime();
    }
}

void PinchGestureRecognizer::touchesMoved(const Touches& touches) {
    GestureRecognizer::touchesMoved(touches);
    const double d = distance();
    if (d <= 0 || startDistance_ <= 0) return;
    const double scale = d / startDistance_;
    const double now = base::Clock::uptime();
    // Measured against the scale last stored: from 1.0 to 1.1 in 0.05 s is 2 per second.
    if (now > lastTime_) velocity_ = (scale - scale_) / (now - lastTime_);
    lastTime_ = now;
    if (state() == GestureState::Possible) {
        // Up to the threshold scale_ stays as it was; the Began step then reports the whole
        // change, so 100 growing to 106 begins at 1.06.
        if (std::abs(d - startDistance_) < 5) return;
        scale_ = scale;
        setState(GestureState::Began);
    } else if (isActive()) {
        scale_ = scale;
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    // Before the gesture begins, one finger may lift and another land; it fails only when none is
    // left.
    if (isActive()) setState(GestureState::Ended);
    else if (state() == GestureState::Possible && fingers().empty()) setState(GestureState::Failed);
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    startDistance_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

// --- Swipe

void SwipeGestureRecognizer::touchesBegan(const Touches& touches) {
    GestureRecognizer::touchesBegan(touches);
    start_ = touches.front().windowLocation;
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches) {
    GestureRecognizer::touchesEnded(touches);
    if (state() != GestureState::Possible) return;
    const Point p = touches.front().windowLocation;
    const double dx = p.x - start_.x, dy = p.y - start_.y;
    unsigned dir = 0;
    // Each axis must be more than twice the other, so both tests cannot pass: 60 across and 20
    // down is a swipe right, while 60 across and 40 down leaves dir at 0 and fails.
    if (std::abs(dx) >= 50 && std::abs(dx) > 2 * std::abs(dy)) dir = dx > 0 ? SwipeRight : SwipeLeft;
    if (std::abs(dy) >= 50 && std::abs(dy) > 2 * std::abs(dx)) dir = dy > 0 ? SwipeDown : SwipeUp;
    // direction is a set of bits, so one recogniser can accept several directions.
    setState(dir & direction ? GestureState::Ended : GestureState::Failed);
}

}  // namespace ui
