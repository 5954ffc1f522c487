#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"

namespace base {
class Timer;
}

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
constexpr GestureState GestureStateRecognized = GestureState::Ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) {
        return false;
    }
};

// Turns a view's touches into a gesture. Actions run on the main thread when the state
// changes to Began, Changed, Ended (recognised) or Cancelled.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();
    virtual std::string className() const { return "GestureRecognizer"; }

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    void removeAllTargets() { actions_.clear(); }
    GestureState state() const { return state_; }
    // The view it is attached to; nullptr before that view has its first owner (a
    // recogniser added in the view's constructor) and after it is gone.
    std::shared_ptr<View> view() const;
    // Called by View when the recogniser is added to it or removed (nullptr).
    void setView(View* view) { view_ = view; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    // Location of the (first) touch in view's coordinates.
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // Window's touch delivery.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);
    // Back to Possible for the next touch sequence.
    virtual void reset();
    bool isActive() const { return state_ == GestureState::Began || state_ == GestureState::Changed; }
    bool hasRecognized() const { return state_ == GestureState::Ended || state_ == GestureState::Began; }

protected:
    // Sets the state and runs the actions for the states that have them.
    void setState(GestureState state);
    void remember(const Touches& touches);
    Touches touches_;

private:
    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;  // the view holds this recogniser while set
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};

// Recognised at the end of numberOfTapsRequired taps that each stay within 10 points of
// where they began; taps of one gesture follow within 0.35 s.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "TapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

private:
    Point start_;
    int taps_ = 0;
    double lastEnd_ = -1;
};

// Began once the touch has been held for minimumPressDuration (on the clock) without
// moving more than allowableMovement; Ended when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    std::string className() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void reset() override;

private:
    void stopTimer();
    Point start_;
    std::shared_ptr<base::Timer> timer_;
};

// Began after the touch moves 10 points; Changed on each move; Ended when it lifts.
class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PanGestureRecognizer"; }
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

private:
    Point startWindow_;
    Point lastWindow_;
    double lastTime_ = 0;
    Point velocity_;
};

// Two fingers: Began once their distance has changed by 5 points or more since the second
// touched down; Changed on each move; Ended when either lifts. scale() is the present distance
// over the distance at the start (setScale() restarts the count from there); locationInView()
// is the point halfway between the fingers.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "PinchGestureRecognizer"; }
    double scale() const { return scale_; }
    void setScale(double scale);
    // Scale per second of the last move.
    double velocity() const { return velocity_; }
    Point locationInView(const View* view) const;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;

private:
    // The fingers down (at most the first two), in window coordinates.
    std::vector<Point> fingers() const;
    double distance() const;
    double startDistance_ = 0;
    double scale_ = 1;
    double velocity_ = 0;
    double lastTime_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// Recognised when the touch lifts after travelling 50 points or more mostly along one of
// the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string className() const override { return "SwipeGestureRecognizer"; }
    unsigned direction = SwipeRight;
    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    Point start_;
};

}  // namespace ui
