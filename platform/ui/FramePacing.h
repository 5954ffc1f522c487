#pragma once

#include <cstdint>
#include <memory>

namespace base {
class RunLoop;
class Timer;
}  // namespace base

namespace ui {

// When the window draws. What it shows changes only when something runs on the main loop (an
// input event handled, a timer, a block posted to the main queue, an animation's step), so a
// frame is drawn after a turn in which something ran, at most one per kFrameSeconds, and none
// while the screen stands still: the window then waits for input or for the loop's next timer.
// Input is drawn at once; work that came without it kGatherSeconds later, so that what closely
// follows it (a request's answer, the next picture decoded) shows in the same frame.
// Apart from the window system, so that a test drives the turns and counts the frames.
class FramePacing {
  public:
    // The shortest time between two frames (about thirty a second), in whole milliseconds as
    // base::elapsedSeconds measures.
    static constexpr double kFrameSeconds = 0.033;
    // How long a frame for work without input waits for more work to show with it.
    static constexpr double kGatherSeconds = 0.012;

    explicit FramePacing(base::RunLoop& loop);

    // One turn of the window, after the input events that came in (handledInput: at least one
    // that may change what shows): runs the blocks posted and the timers due, then says whether
    // to draw a frame now. The first turn draws the first frame.
    [[nodiscard]] bool turn(bool handledInput);
    // How long the window may wait for input before its next turn, in seconds: none when blocks
    // wait to run, until the frame owed may be drawn or the loop's next timer; negative
    // when nothing is due at all (input ends the wait, and so does a post from another thread,
    // through the loop's wake hook).
    [[nodiscard]] double secondsToWait() const;
    // The frames the turns asked for so far.
    [[nodiscard]] uint64_t framesDrawn() const { return frames_; }

  private:
    // When the frame owed may be drawn.
    [[nodiscard]] double drawTime() const;

    base::RunLoop& loop_;
    uint64_t workSeen_ = 0;
    bool owed_ = true;  // a frame, from drawAt_ on (the first one at once)
    double drawAt_ = 0;
    double lastFrame_ = 0;
    uint64_t frames_ = 0;
};

// The steps of an animation drawn from the clock (a wheel settling into its row): a timer on the
// main loop that fires once per frame until duration has passed, so that a window drawing only
// after something ran shows each step and the last one. Invalidate it to end the steps early.
std::shared_ptr<base::Timer> scheduleAnimationSteps(double duration);

}  // namespace ui
