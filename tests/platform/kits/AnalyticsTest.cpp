/*
 * Checks that page views and events are appended to a log in the home folder as one JSON line
 * each, and that reading the log gives them back in order. The tests go through one shared
 * analytics object, whose start state, version and log flag last until the reset for tests. Some
 * tests prepare the log's folder themselves, to see how damaged lines and a failed write are
 * handled.
 */
#include "platform/kits/Analytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"

namespace files = base::files;

namespace {

std::string analyticsFolder() {
    return files::join(base::paths::home(), "Library/Analytics");
}

TEST(AnalyticsTest, PagesBeginAndEndAsJsonLinesInTheSandbox) {
    auto& analytics = kits::Analytics::shared();
    analytics.start("b2f8e6a0c4d91738f5e2a4c7");
    analytics.setLogEnabled(false);
    analytics.setAppVersion("2.3.0");
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_FALSE(analytics.isLogEnabled());

    const double start = base::Clock::now();
    // The names try text outside ASCII, characters that JSON must escape, and an empty name; each
    // must come back from the log unchanged.
    const std::vector<std::string> pages = {"宽桥轩入口页", "a \"quoted\"\npage", ""};
    for (const std::string& page : pages) {
        EXPECT_TRUE(analytics.beginLogPageView(page));
        // The clock moves only here, so page i begins 2 * i seconds after the start and ends two
        // seconds later.
        base::Clock::advance(2);
        EXPECT_TRUE(analytics.endLogPageView(page));
    }
    EXPECT_TRUE(analytics.event("share"));

    EXPECT_EQ(kits::Analytics::logPath(), files::join(analyticsFolder(), "events.log"));
    const std::vector<kits::AnalyticsEvent> events = kits::Analytics::loggedEvents();
    // Three pages give a begin and an end each, and the share event makes seven.
    ASSERT_EQ(events.size(), 2 * pages.size() + 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto& begin = events[2 * i];
        const auto& end = events[2 * i + 1];
        EXPECT_EQ(begin.event, "begin");
        EXPECT_EQ(end.event, "end");
        EXPECT_EQ(begin.page, pages[i]);
        EXPECT_EQ(end.page, pages[i]);
        EXPECT_DOUBLE_EQ(begin.time, start + 2.0 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(end.time, begin.time + 2);
        EXPECT_EQ(begin.version, "2.3.0");
    }
    EXPECT_EQ(events.back().event, "event");
    EXPECT_EQ(events.back().page, "share");

    const std::string raw = files::read(kits::Analytics::logPath()).value_or("");
    // Counting newlines in the raw file shows that the one inside the second page's name was
    // escaped; written as it is, it would split its record and make eight.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), static_cast<long>(events.size()));
    EXPECT_EQ(raw.find("b2f8e6a0c4d91738f5e2a4c7"), std::string::npos) << "the app key never goes to the log";
}

TEST(AnalyticsTest, ATornLineCostsOnlyItself) {
    ASSERT_TRUE(files::createDirectories(analyticsFolder()));
    // Of these four lines only the third is whole: the first is not JSON, the second lacks a time,
    // and the last breaks off without a newline.
    ASSERT_TRUE(files::writeAtomically(kits::Analytics::logPath(),
                                       "not json\n{\"event\":\"begin\",\"page\":\"no time\"}\n"
                                       "{\"time\":1,\"event\":\"begin\",\"page\":\"kept\",\"version\":\"\"}\n"
                                       "{\"time\":2,\"event\":\"end\",\"pa"));
    // The new record has to start on a line of its own. Joined to the broken tail it would be lost
    // with it, and only "kept" would be read back.
    EXPECT_TRUE(kits::Analytics::shared().endLogPageView("after the tear"));

    const auto events = kits::Analytics::loggedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].page, "kept");
    EXPECT_EQ(events[1].page, "after the tear");
}

TEST(AnalyticsTest, LinesFromManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int n = 0; n < 50; ++n)
                (void)kits::Analytics::shared().beginLogPageView("page " + std::to_string(t) + "/" +
                                                                 std::to_string(n));
        });
    // The threads are joined before the log is read, so all 8 * 50 = 400 records must be there;
    // two lines run together would lower the count.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(kits::Analytics::loggedEvents().size(), 400u);
}

TEST(AnalyticsTest, AnUnwritableLogIsReportedNotFatal) {
    ASSERT_TRUE(files::createDirectories(files::join(base::paths::home(), "Library")));
    // A plain file at the folder's path keeps the folder from being created, so the log cannot be
    // opened and the call has to return false.
    ASSERT_TRUE(files::writeAtomically(analyticsFolder(), "a file where the folder belongs"));
    EXPECT_FALSE(kits::Analytics::shared().beginLogPageView("lost"));
    EXPECT_TRUE(kits::Analytics::loggedEvents().empty());
}

TEST(AnalyticsTest, ResetForgetsTheStart) {
    auto& analytics = kits::Analytics::shared();
    analytics.start("key");
    analytics.setAppVersion("2.3.0");
    analytics.setLogEnabled(true);
    base::resetForTests();
    EXPECT_FALSE(analytics.isStarted());
    EXPECT_EQ(analytics.appKey(), "");
    EXPECT_EQ(analytics.appVersion(), "");
    EXPECT_FALSE(analytics.isLogEnabled());
}

}  // namespace
