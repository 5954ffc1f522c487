#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"
#include "tests/support/TestEnvironment.h"

using namespace base;

TEST(Clock, ManualClockMovesOnlyWhenAdvanced) {
    const double start = Clock::uptime();
    const double wall = Clock::now();
    Clock::advance(120);
    // Within rounding: the clock reads seconds since boot and since 1970, where a double's
    // last bit is worth far more than a few units of 120's.
    EXPECT_NEAR(Clock::uptime() - start, 120, 1e-6);
    EXPECT_NEAR(Clock::now() - wall, 120, 1e-6);
}

// The tour's clock: its timers step ten minutes in no time while its dates stay those the
// machine's other processes stamp with; a date set by hand makes the wall manual again.
TEST(Clock, ManualTimersOnTheRealWallStepTimersWhileDatesStayTheMachines) {
    using std::chrono::system_clock;
    auto machine = [] {
        return std::chrono::duration<double>(system_clock::now().time_since_epoch()).count();
    };
    Clock::useManualTimersOnRealWall();
    EXPECT_TRUE(Clock::isManual());
    int fired = 0;
    auto timer = Timer::scheduled(600, false, [&](Timer&) { ++fired; });
    const double start = Clock::uptime();
    Clock::advance(600);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(Clock::uptime() - start, 600, 1e-6);
    // Within a minute of the machine's date (a loaded machine, a clock being slewed), never
    // the ten minutes the timers went.
    EXPECT_NEAR(Clock::now(), machine(), 60);

    Clock::setNow(1'800'000'000);
    Clock::advance(5);
    EXPECT_NEAR(Clock::now(), 1'800'000'005, 1e-6);
    timer->invalidate();
}

// Whole seconds between two readings come out whole at any uptime, where the bare difference
// of the doubles can fall short (65 s from 77.7 s is 64.99999999999999).
TEST(Clock, ElapsedSecondsBetweenTwoReadingsAreRoundedToTheMillisecond) {
    const struct {
        double earlier, later, seconds;
    } cases[] = {{77.7, 77.7 + 65, 65}, {6.4, 6.4 + 10, 10},      {40 * 86'400 + 0.3, 40 * 86'400 + 60.3, 60},
                 {100.0, 100.0004, 0},  {100.0, 100.0006, 0.001}, {100.0, 99.5, -0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earlier);
        EXPECT_EQ(elapsedSeconds(c.earlier, c.later), c.seconds);
    }
    EXPECT_LT(77.7 + 65 - 77.7, 65);  // what the rounding is for
}

TEST(Timer, RepeatingTimerFiresOncePerIntervalWhenTheClockJumps) {
    int fired = 0;
    std::vector<double> seen;
    const double start = Clock::uptime();
    auto timer = Timer::scheduled(3.0, true, [&](Timer&) {
        ++fired;
        seen.push_back(Clock::uptime() - start);
    });
    Clock::advance(10);
    EXPECT_EQ(fired, 3);
    // Within rounding: a difference of two uptimes loses the last bits of the larger one,
    // and which bits depends on the uptime the clock started at.
    ASSERT_EQ(seen.size(), 3u);
    for (size_t n = 0; n < seen.size(); ++n) EXPECT_NEAR(seen[n], 3.0 * static_cast<double>(n + 1), 1e-6);
    timer->invalidate();
    Clock::advance(10);
    EXPECT_EQ(fired, 3);
}

// At any uptime, ten 0.1-s repeats fall due within a 1-s step: each fire is due at the start
// plus a whole number of intervals, so rounding never carries one past the step's end.
TEST(Timer, RepeatingSchedulesKeepTheirCountAtAnyUptime) {
    for (double uptime : {0.0, 1.0, 6'000.0, 3 * 86'400.0, 40 * 86'400.0}) {
        SCOPED_TRACE(uptime);
        Clock::useManualAt(uptime);
        int fired = 0;
        auto timer = Timer::scheduled(0.1, true, [&](Timer&) { ++fired; });
        std::atomic<int> ticks{0};
        DispatchTimer dispatch(globalQueue(), 0.1, [&] { ++ticks; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ticks == 1; }));

        Clock::advance(1.0);
        EXPECT_EQ(fired, 10);
        EXPECT_TRUE(kqx::testing::waitFor([&] { return ticks == 11; })) << ticks;
        Clock::advance(0.5);
        EXPECT_EQ(fired, 15);
        EXPECT_TRUE(kqx::testing::waitFor([&] { return ticks == 16; })) << ticks;
        timer->invalidate();
    }
}

// A 3-s repeat advanced to in parts (2.9 s, then 0.1 s) turns at its due time whatever the
// uptime: started a few tenths of a second above a power of two less 3 s, the sum of the
// parts as doubles lands one step below the due time, and every turn came one advance late.
TEST(Timer, RepeatsAdvancedToInPartsTurnOnTimeAtAnyUptime) {
    std::vector<double> starts;
    for (int k = 9; k <= 13; ++k)
        for (double above : {0.003, 0.1, 0.4}) starts.push_back(std::ldexp(1.0, k) - 3 + above);
    for (double uptime : starts) {
        SCOPED_TRACE(uptime);
        Clock::useManualAt(uptime);
        int fired = 0;
        auto timer = Timer::scheduled(3, true, [&](Timer&) { ++fired; });
        std::atomic<int> ticks{0};
        DispatchTimer dispatch(globalQueue(), 3, [&] { ++ticks; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ticks == 1; }));
        int delayed = 0;
        auto call = mainQueue().asyncAfter(3, [&] { ++delayed; });

        std::vector<int> turns;
        for (double step : {2.9, 0.1, 2.9, 0.1, 3.0}) {
            Clock::advance(step);
            turns.push_back(fired);
        }
        EXPECT_EQ(turns, (std::vector<int>{0, 1, 1, 2, 3}));
        EXPECT_EQ(delayed, 1);
        EXPECT_TRUE(kqx::testing::waitFor([&] { return ticks == 4; })) << ticks;
        timer->invalidate();
    }
}

TEST(Clock, DueTimesAreComparedToTheTick) {
    EXPECT_TRUE(Clock::isDue(1024.003, 1021.003 + 2.9 + 0.1));
    EXPECT_TRUE(Clock::isDue(10.0, 10.0));
    EXPECT_TRUE(Clock::isDue(10.0, 10.0 - 0.4 / Clock::kTicksPerSecond));
    EXPECT_FALSE(Clock::isDue(10.0, 10.0 - 1 / Clock::kTicksPerSecond));
    EXPECT_TRUE(Clock::isDue(10.0, 11.0));
}

TEST(Timer, DefaultModeTimerPausesWhileTrackingAndCommonKeepsFiring) {
    int defaultFired = 0, commonFired = 0;
    auto a = Timer::scheduled(1.0, true, [&](Timer&) { ++defaultFired; });
    auto b = Timer::scheduled(1.0, true, [&](Timer&) { ++commonFired; }, RunLoopMode::Common);
    RunLoop::main().setMode(RunLoopMode::Tracking);
    Clock::advance(3);
    EXPECT_EQ(defaultFired, 0);
    EXPECT_EQ(commonFired, 3);
    RunLoop::main().setMode(RunLoopMode::Default);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(defaultFired, 1);  // one late fire, the missed ones are skipped
    a->invalidate();
    b->invalidate();
}

TEST(Timer, OneShotTimerInvalidatesItselfAndMayInvalidateInsideHandler) {
    int fired = 0;
    auto once = Timer::scheduled(0.5, false, [&](Timer& t) {
        ++fired;
        t.invalidate();
    });
    Clock::advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isValid());
}

TEST(Queue, MainQueueAfterDelayFollowsTheClockAndCanBeCancelled) {
    std::vector<int> order;
    mainQueue().asyncAfter(2.0, [&] { order.push_back(2); });
    auto cancelled = mainQueue().asyncAfter(1.5, [&] { order.push_back(99); });
    mainQueue().asyncAfter(1.0, [&] { order.push_back(1); });
    cancelled->cancel();
    Clock::advance(1.9);
    EXPECT_EQ(order, (std::vector<int>{1}));
    Clock::advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Queue, PerformAfterDelayIsCancelledByOwner) {
    int owner = 0, fired = 0;
    performAfterDelay(&owner, 1.0, [&] { ++fired; });
    performAfterDelay(&owner, 2.0, [&] { ++fired; });
    Clock::advance(1.0);
    EXPECT_EQ(fired, 1);
    cancelPerforms(&owner);
    Clock::advance(5.0);
    EXPECT_EQ(fired, 1);
}

// Regression: clearing once destroyed the tasks under the loop's own lock, so a task holding
// the last owner of something that posts as it goes (a chat room screen leaving its room)
// deadlocked the reset between tests.
TEST(RunLoop, ClearDropsTasksWhoseHeldObjectsPostAsTheyGo) {
    struct PostsWhenGone {
        ~PostsWhenGone() { mainQueue().async([] {}); }
    };
    int ran = 0;
    auto held = std::make_shared<PostsWhenGone>();
    mainQueue().async([held, &ran] { ++ran; });
    held.reset();
    RunLoop::main().clear();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, 0);
}

// A window waiting for input rather than in the loop's own wait is woken by the hook: for work
// handed over from other threads (a post, a timer on the main queue), not for its own.
TEST(RunLoop, WorkFromAnotherThreadCallsTheWakeHookAndIsCountedWhenItRuns) {
    auto& loop = RunLoop::main();
    std::atomic<int> wakes{0};
    loop.setWakeHook([&] { ++wakes; });
    const uint64_t before = loop.workDone();
    int ran = 0;
    mainQueue().async([&] { ++ran; });
    EXPECT_EQ(wakes, 0);
    std::thread([&] {
        mainQueue().async([&] { ++ran; });
        mainQueue().asyncAfter(1, [&] { ++ran; });
    }).join();
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(loop.hasPostedTasks());
    EXPECT_EQ(loop.workDone(), before);
    loop.runUntilIdle();
    EXPECT_FALSE(loop.hasPostedTasks());
    EXPECT_EQ(loop.workDone(), before + 2);
    Clock::advance(1);
    EXPECT_EQ(loop.workDone(), before + 3);
    EXPECT_EQ(ran, 3);
    loop.setWakeHook(nullptr);
    std::thread([&] { mainQueue().async([&] { ++ran; }); }).join();
    EXPECT_EQ(wakes, 2);
    loop.runUntilIdle();
}

TEST(Queue, GlobalQueueHopsBackToMain) {
    std::atomic<bool> ranOffMain{false};
    bool back = false;
    globalQueue().async([&] {
        ranOffMain = !RunLoop::isMainThread();
        mainQueue().async([&] { back = RunLoop::isMainThread(); });
    });
    ASSERT_TRUE(kqx::testing::waitFor([&] { return back; }));
    EXPECT_TRUE(ranOffMain);
}

TEST(Queue, SerialQueueKeepsOrderAndSyncWaits) {
    auto queue = makeSerialQueue("test.serial");
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) queue->async([&seen, i] { seen.push_back(i); });
    queue->sync([] {});
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(Queue, AThreadQueueCountsItsTasksFromTheirDueTimeUntilTheyHaveRun) {
    auto queue = makeSerialQueue("test.counted");
    EXPECT_EQ(queue->tasksUnderWay(), 0u);
    // Not due yet: nothing under way.
    auto late = std::make_shared<std::atomic<bool>>(false);
    queue->asyncAfter(1.0, [late] { *late = true; });
    EXPECT_EQ(queue->tasksUnderWay(), 0u);

    std::promise<void> release;
    // Released however the test ends, so that the queue's thread does not wait for ever.
    struct Gate {
        std::promise<void>& release;
        bool open = false;
        void let() {
            if (!std::exchange(open, true)) release.set_value();
        }
        ~Gate() { let(); }
    } gate{release};
    std::atomic<bool> started{false};
    queue->async([&started, held = release.get_future().share()] {
        started = true;
        held.wait();
    });
    queue->async([] {});
    ASSERT_TRUE(kqx::testing::waitFor([&] { return started.load(); }));
    // One running, one waiting behind it.
    EXPECT_EQ(queue->tasksUnderWay(), 2u);
    gate.let();
    EXPECT_TRUE(kqx::testing::waitFor([&] { return queue->tasksUnderWay() == 0; }));
    Clock::advance(1.0);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return late->load() && queue->tasksUnderWay() == 0; }));
    EXPECT_EQ(mainQueue().tasksUnderWay(), 0u);
}

TEST(Queue, DispatchTimerFiresAtOnceThenEverySecondOnTheClock) {
    std::atomic<int> ticks{0};
    {
        DispatchTimer timer(globalQueue(), 1.0, [&] { ++ticks; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ticks == 1; }));
        Clock::advance(1.0);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ticks == 2; }));
        Clock::advance(3.0);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return ticks == 5; }));
    }
    Clock::advance(5.0);
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(ticks, 5);
}

TEST(Queue, AsyncAtRunsWhenTheClockReachesTheDueTimeWhereverItWasRead) {
    // A due time read before the clock moved keeps its meaning: it is not measured again
    // from the later time (a repeating timer would slip by the jump).
    const double due = Clock::uptime() + 2.0;
    Clock::advance(1.5);
    std::atomic<bool> ran{false};
    globalQueue().asyncAt(due, [&] { ran = true; });
    Clock::advance(0.4);
    RunLoop::main().runFor(0.05);
    EXPECT_FALSE(ran);
    Clock::advance(0.1);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return ran.load(); }));

    std::atomic<bool> late{false};
    globalQueue().asyncAt(Clock::uptime() - 1.0, [&] { late = true; });
    EXPECT_TRUE(kqx::testing::waitFor([&] { return late.load(); }));
}

TEST(NotificationCenter, DeliversSynchronouslyToMatchingObservers) {
    auto& center = NotificationCenter::defaultCenter();
    int a = 0, b = 0, sender = 0, other = 0;
    std::string seenKey;
    center.addObserver(&a, "changed", [&](const Notification& n) {
        ++a;
        seenKey = n.value<std::string>("key");
    });
    center.addObserver(&b, "changed", [&](const Notification&) { ++b; }, &sender);
    center.post("changed", &other, {{"key", std::string("v")}});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(seenKey, "v");
    center.post("changed", &sender);
    EXPECT_EQ(b, 1);
    center.removeObserver(&a);
    center.post("changed", &sender);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}
