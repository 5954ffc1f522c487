// When the window draws: after a turn of the main loop in which something ran, never on a still
// screen. The turns are driven here as the desktop shell drives them, and the frames counted.
#include "platform/ui/FramePacing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/ui/TwoWheels.h"

using namespace ui;

namespace {

struct FramePacingTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect::make(20, 40, 335, 30));
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect::make(20, 100, 335, 40));
    std::shared_ptr<PickerView> picker =
        std::make_shared<PickerView>(Rect::make(0, 300, 375, PickerView::kHeight));
    std::shared_ptr<kqx::testing::TwoWheels> wheels = std::make_shared<kqx::testing::TwoWheels>();
    ui::testing::Driver driver;
    base::RunLoop& loop = base::RunLoop::main();
    std::unique_ptr<FramePacing> pacing;

    void SetUp() override {
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        for (auto view : std::vector<std::shared_ptr<View>>{label, field, picker}) window->addSubview(view);
        window->makeKeyAndVisible();
        driver.settle();
        pacing = std::make_unique<FramePacing>(loop);
        // The first turn draws the first frame; then the screen stands still.
        EXPECT_TRUE(pacing->turn(false));
        nextFrameSlot();
    }
    void TearDown() override { loop.setWakeHook(nullptr); }

    // The frames drawn over many turns of the window with no input.
    uint64_t framesOverIdleTurns(int turns = 1000) {
        const uint64_t before = pacing->framesDrawn();
        for (int i = 0; i < turns; ++i) (void)pacing->turn(false);
        return pacing->framesDrawn() - before;
    }
    // Moves the clock to where the next frame may be drawn, running what falls due on the way.
    static void nextFrameSlot() { base::Clock::advance(FramePacing::kFrameSeconds); }
    // Waits as the window does, for the time the pacing asks; a real wait ends a little after
    // it (here a millisecond). Returns the time asked for.
    double waitAsTheWindowDoes() {
        const double wait = pacing->secondsToWait();
        EXPECT_GE(wait, 0);
        base::Clock::advance(wait + 0.001);
        return wait;
    }
    // Runs the window without input, waiting between its turns, until it draws a frame:
    // the seconds that took, or a negative value when it came to wait for nothing first.
    double secondsToTheNextFrame() {
        const double from = base::Clock::uptime();
        for (int turn = 0; turn < 100; ++turn) {
            if (pacing->turn(false)) return base::Clock::uptime() - from;
            if (pacing->secondsToWait() < 0) return -1;
            waitAsTheWindowDoes();
        }
        return -1;
    }
};

}  // namespace

TEST_F(FramePacingTest, AStillScreenDrawsNoFrameHoweverManyTurnsAndTimeGoBy) {
    EXPECT_EQ(framesOverIdleTurns(10'000), 0u);
    // Nothing is due: the window waits for input (or a wake) without a limit.
    EXPECT_LT(pacing->secondsToWait(), 0);
    for (int minute = 0; minute < 60; ++minute) {
        base::Clock::advance(60);
        EXPECT_EQ(framesOverIdleTurns(10), 0u);
    }
    EXPECT_EQ(pacing->framesDrawn(), 1u);
}

TEST_F(FramePacingTest, EachThingThatRunsLeadsToOneFrame) {
    std::atomic<int> wakes{0};
    loop.setWakeHook([&] { ++wakes; });
    const struct {
        const char* what;
        std::function<void()> happen;
        bool input;
    } cases[] = {
        {"an input event", [] {}, true},
        {"a timer that changes a label",
         [&] {
             auto timer = base::Timer::scheduled(2.0, false, [&](base::Timer&) { label->setText("新消息"); });
             EXPECT_NEAR(pacing->secondsToWait(), 2.0, 1e-9);
             EXPECT_EQ(framesOverIdleTurns(), 0u);  // not yet due
             base::Clock::advance(2.0);
         },
         false},
        {"a block posted to the main queue from another thread",
         [&] {
             std::thread answer([&] { base::mainQueue().async([&] { label->setText("回复已到"); }); });
             answer.join();
             EXPECT_EQ(wakes, 1);  // the window's wait ends
             EXPECT_EQ(pacing->secondsToWait(), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.happen();
        if (c.input) {
            EXPECT_TRUE(pacing->turn(true));  // at once
        } else {
            EXPECT_NEAR(secondsToTheNextFrame(), FramePacing::kGatherSeconds, 0.002);
        }
        EXPECT_EQ(framesOverIdleTurns(), 0u);
        nextFrameSlot();
        EXPECT_EQ(framesOverIdleTurns(), 0u);
        EXPECT_LT(pacing->secondsToWait(), 0);
    }
    EXPECT_EQ(pacing->framesDrawn(), 1u + std::size(cases));
}

TEST_F(FramePacingTest, FramesComeNoCloserThanTheFrameTimeAndNoneIsLost) {
    EXPECT_TRUE(pacing->turn(true));
    // Input again within the frame's time: drawn when the time has passed, once.
    base::Clock::advance(FramePacing::kFrameSeconds / 3);
    EXPECT_FALSE(pacing->turn(true));
    EXPECT_FALSE(pacing->turn(true));
    EXPECT_NEAR(pacing->secondsToWait(), FramePacing::kFrameSeconds * 2 / 3, 1e-9);
    base::Clock::advance(FramePacing::kFrameSeconds * 2 / 3);
    EXPECT_TRUE(pacing->turn(false));
    EXPECT_EQ(framesOverIdleTurns(), 0u);
    EXPECT_EQ(pacing->framesDrawn(), 3u);
}

// A request and its answer a few milliseconds later show in one frame; input meanwhile does not
// wait for more.
TEST_F(FramePacingTest, WorkWithoutInputWaitsAMomentForWhatFollowsIt) {
    base::mainQueue().async([&] { label->setText("请求中"); });
    EXPECT_FALSE(pacing->turn(false));
    base::Clock::advance(FramePacing::kGatherSeconds / 2);
    base::mainQueue().async([&] { label->setText("已回复"); });
    EXPECT_FALSE(pacing->turn(false));
    EXPECT_NEAR(pacing->secondsToWait(), FramePacing::kGatherSeconds / 2, 1e-9);
    waitAsTheWindowDoes();
    EXPECT_TRUE(pacing->turn(false));
    EXPECT_EQ(framesOverIdleTurns(), 0u);
    EXPECT_EQ(pacing->framesDrawn(), 2u);

    nextFrameSlot();
    base::mainQueue().async([&] { label->setText("新消息"); });
    EXPECT_FALSE(pacing->turn(false));
    EXPECT_TRUE(pacing->turn(true));
    EXPECT_EQ(framesOverIdleTurns(), 0u);
}

TEST_F(FramePacingTest, AWheelSettlingIsDrawnStepByStepUntilItRests) {
    ASSERT_TRUE(picker->turnWheelAt({280, PickerView::kHeight / 2}, 1));
    std::vector<double> drawn;  // the wheel's offset in each frame
    for (double seconds; (seconds = secondsToTheNextFrame()) >= 0;) {
        EXPECT_LE(seconds, FramePacing::kFrameSeconds + FramePacing::kGatherSeconds + 0.005);
        drawn.push_back(std::abs(picker->wheelOffset(1)));
    }
    // A frame for every step of the settle, nearer the band each time until it rests there; then
    // the window waits for nothing.
    ASSERT_EQ(drawn.size(), size_t(std::ceil(PickerWheels::kSettleDuration / FramePacing::kFrameSeconds)));
    for (size_t i = 1; i < drawn.size(); ++i) {
        if (drawn[i - 1] > 0) EXPECT_LT(drawn[i], drawn[i - 1]) << i;
    }
    EXPECT_EQ(drawn.back(), 0);
    base::Clock::advance(5);
    EXPECT_EQ(framesOverIdleTurns(), 0u);
}

TEST_F(FramePacingTest, TheCaretsPhasesAreDrawnWhileAFieldIsEditedAndNotAfter) {
    ASSERT_TRUE(driver.tap(field));
    EXPECT_TRUE(pacing->turn(true));
    // The window waits for each phase's start and draws it: off, on, off, on.
    for (bool shown : {false, true, false, true}) {
        EXPECT_EQ(framesOverIdleTurns(), 0u);
        const double seconds = secondsToTheNextFrame();
        EXPECT_GT(seconds, 0);
        EXPECT_LE(seconds, KeyInput::kCaretBlinkSeconds + FramePacing::kGatherSeconds + 0.005);
        EXPECT_EQ(field->caretShownAt(base::Clock::uptime()), shown);
    }
    // A keystroke shows the caret and starts the phases again from it.
    base::Clock::advance(0.2);
    driver.typeText("珠");
    EXPECT_TRUE(pacing->turn(true));
    EXPECT_NEAR(pacing->secondsToWait(), KeyInput::kCaretBlinkSeconds, 1e-9);

    nextFrameSlot();
    field->resignFirstResponder();
    EXPECT_TRUE(pacing->turn(true));
    base::Clock::advance(10);
    EXPECT_EQ(framesOverIdleTurns(), 0u);
    EXPECT_LT(pacing->secondsToWait(), 0);
}
