/*
 * Checks how background tasks are begun, ended, expired and reset. The tests share the one
 * Application, so tasks outlive a test: the exact counts in the first need none running at its
 * start, and the task it leaves open has an empty handler, which adds nothing to the next test's
 * list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Application.h"

namespace {

using ui::Application;

TEST(ApplicationBackgroundTask, BegunTasksRunUntilEndedOnce) {
    auto& app = Application::shared();
    const auto first = app.beginBackgroundTask({});
    const auto second = app.beginBackgroundTask({});
    EXPECT_NE(first, Application::kBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(app.backgroundTaskCount(), 2u);
    EXPECT_TRUE(app.isBackgroundTaskRunning(first));

    // Ending a task twice, or ending the invalid identifier, changes nothing: the count drops from
    // 2 to 1 and no further.
    app.endBackgroundTask(first);
    app.endBackgroundTask(first);
    app.endBackgroundTask(Application::kBackgroundTaskInvalid);
    EXPECT_FALSE(app.isBackgroundTaskRunning(first));
    EXPECT_TRUE(app.isBackgroundTaskRunning(second));
    EXPECT_EQ(app.backgroundTaskCount(), 1u);
}

// When the allowance runs out every running task hears it once; a handler may end its own
// task (the usual answer) or not, and both leave nothing running.
TEST(ApplicationBackgroundTask, ExpiryCallsEachRunningTaskOnceAndEndsThemAll) {
    auto& app = Application::shared();
    std::vector<int> expired;
    // Declared before the handler because the handler captures it by reference and reads it only
    // at expiry, after the assignment.
    Application::BackgroundTaskIdentifier polite = 0;
    polite = app.beginBackgroundTask([&] {
        expired.push_back(1);
        app.endBackgroundTask(polite);
    });
    (void)app.beginBackgroundTask([&] { expired.push_back(2); });
    // Ended before the expiry, so 3 must not show up in the list.
    const auto ended = app.beginBackgroundTask([&] { expired.push_back(3); });
    app.endBackgroundTask(ended);

    app.expireBackgroundTasks();
    EXPECT_EQ(expired, (std::vector<int>{1, 2}));
    EXPECT_EQ(app.backgroundTaskCount(), 0u);
    app.expireBackgroundTasks();
    EXPECT_EQ(expired.size(), 2u);
}

TEST(ApplicationBackgroundTask, AResetForgetsRunningTasks) {
    auto& app = Application::shared();
    (void)app.beginBackgroundTask({});
    app.reset();
    EXPECT_EQ(app.backgroundTaskCount(), 0u);
}

}  // namespace
