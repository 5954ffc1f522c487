/*
 * Feeds notification payloads, launch options and app events to the shared client and compares
 * what comes out with the usage reporter's log. The client and the reporter are both reached
 * through shared instances, so log lines pile up across the calls of a test. The first test
 * therefore counts the ids before each case and looks only at those added. The other two compare
 * the whole log and need it to be empty when they begin.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "platform/kits/UsageReporter.h"

namespace {

using nlohmann::json;

// The ids of the notification events the usage reporter logged, in order.
std::vector<std::string> reportedPushIds() {
    std::vector<std::string> ids;
    for (const json& line : kits::UsageReporter::loggedReports()) {
        // A line without a "kind" is skipped. An "id" that is not text would make value() throw,
        // so a numeric id has to reach the log as a string.
        if (line.value("kind", "") == "notification") ids.push_back(line.value("id", ""));
    }
    return ids;
}

// Only the "vx" object of kind "SYS" or "PH" counts: its id is reported and its "ext" object
// is the extra data; every other payload reports nothing and has none.
TEST(VXIMClientPushTest, OnlyTheMessagingServicesPushesAreRead) {
    // An empty id means that nothing is reported. An empty extra differs from an empty object: "no
    // id" expects {} because its "ext" is there, though it holds nothing.
    struct Case {
        const char* name;
        json payload;
        std::optional<std::string> id;
        std::optional<json> extra;
    };
    const std::vector<Case> cases = {
        {"system push", {{"vx", {{"cType", "SYS"}, {"id", "p1"}, {"ext", {{"job", 7}}}}}}, "p1", json{{"job", 7}}},
        {"numeric id, text ext", {{"vx", {{"cType", "PH"}, {"id", 42}, {"ext", "text"}}}}, "42", std::nullopt},
        {"no id", {{"vx", {{"cType", "PH"}, {"ext", json::object()}}}}, std::nullopt, json::object()},
        {"other kind", {{"vx", {{"cType", "MSG"}, {"id", "p2"}, {"ext", {{"a", 1}}}}}}, std::nullopt, std::nullopt},
        {"no kind", {{"vx", {{"id", "p3"}, {"ext", {{"a", 1}}}}}}, std::nullopt, std::nullopt},
        {"vx not an object", {{"vx", "SYS"}}, std::nullopt, std::nullopt},
        {"no vx", {{"aps", {{"alert", "hi"}}}}, std::nullopt, std::nullopt},
        {"not an object", json::array({1, 2}), std::nullopt, std::nullopt},
        {"null", json(), std::nullopt, std::nullopt},
    };
    auto& client = VXIMClient::sharedVXIMClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log still holds the ids of the earlier cases. The second case starts at 2, for
        // instance, because the first one logged "p1" twice.
        const size_t before = reportedPushIds().size();
        client.recordRemoteNotificationEvent(c.payload);
        client.recordLocalNotificationEvent(c.payload);
        const auto ids = reportedPushIds();
        const std::vector<std::string> added(ids.begin() + static_cast<long>(before), ids.end());
        // The same payload is recorded once as remote and once as local, so an id is expected
        // twice: "p1" gives {"p1", "p1"}.
        const std::vector<std::string> expected = c.id ? std::vector<std::string>{*c.id, *c.id} : std::vector<std::string>();
        EXPECT_EQ(added, expected);
        EXPECT_EQ(client.getPushExtraFromRemoteNotification(c.payload), c.extra);
        EXPECT_EQ(client.getPushExtraFromLaunchOptions({{"remoteNotification", c.payload}}), c.extra);
    }
}

TEST(VXIMClientPushTest, LaunchOptionsReportTheLocalNotificationFirst) {
    auto& client = VXIMClient::sharedVXIMClient();
    // Ids and extra data differ between the two notifications, so a mix-up of the two shows in the
    // comparisons below.
    const json options = {{"remoteNotification", {{"vx", {{"cType", "SYS"}, {"id", "remote"}, {"ext", {{"r", 1}}}}}}},
                          {"localNotification", {{"vx", {{"cType", "PH"}, {"id", "local"}, {"ext", {{"l", 1}}}}}}}};
    client.recordLaunchOptionsEvent(options);
    EXPECT_EQ(reportedPushIds(), (std::vector<std::string>{"local", "remote"}));
    // The extra data is the remote notification's only.
    EXPECT_EQ(client.getPushExtraFromLaunchOptions(options), (json{{"r", 1}}));
    EXPECT_EQ(client.getPushExtraFromLaunchOptions({{"localNotification", options["localNotification"]}}),
              std::nullopt);
    // Options without notifications, or not an object, report nothing.
    client.recordLaunchOptionsEvent(json::object());
    client.recordLaunchOptionsEvent(json("x"));
    client.recordLaunchOptionsEvent({{"remoteNotification", nullptr}});
    // Still the two ids from the first call: an empty object, a bare string and a null
    // notification added none.
    EXPECT_EQ(reportedPushIds().size(), 2u);
}

TEST(VXIMClientPushTest, EventsLocationsAndUserDetailsReachTheReporter) {
    auto& client = VXIMClient::sharedVXIMClient();
    client.recordEvent("search", 1);
    client.recordEvent("apply", 2, 3.5);
    client.recordEvent("open", json{{"screen", "chat"}}, 3);
    client.recordEvent("pay", json{{"plan", "gold"}}, 4, 9.9);
    client.recordLocation(31.2, 121.5);
    client.recordUserDetails({{"name", "林"}});
    client.setDeviceToken("cafe01");

    std::vector<json> lines = kits::UsageReporter::loggedReports();
    // Seven calls give six lines, because setting the device token logs none. The check must stop
    // the test here, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 6u);
    for (json& line : lines) {
        // On a line without "time" the operator inserts null, which fails this check instead of
        // throwing. The time differs from run to run, so it is removed before the exact
        // comparisons.
        EXPECT_TRUE(line["time"].is_number());
        line.erase("time");
    }
    // Equality covers the whole object, so a "sum" or "segmentation" that the caller did not give
    // must be absent, not zero or empty.
    EXPECT_EQ(lines[0], (json{{"kind", "event"}, {"key", "search"}, {"count", 1}}));
    EXPECT_EQ(lines[1], (json{{"kind", "event"}, {"key", "apply"}, {"count", 2}, {"sum", 3.5}}));
    EXPECT_EQ(lines[2], (json{{"kind", "event"}, {"key", "open"}, {"count", 3}, {"segmentation", {{"screen", "chat"}}}}));
    EXPECT_EQ(lines[3], (json{{"kind", "event"},
                              {"key", "pay"},
                              {"count", 4},
                              {"segmentation", {{"plan", "gold"}}},
                              {"sum", 9.9}}));
    EXPECT_EQ(lines[4], (json{{"kind", "location"}, {"latitude", 31.2}, {"longitude", 121.5}}));
    EXPECT_EQ(lines[5], (json{{"kind", "userDetails"}, {"details", {{"name", "林"}}}}));
    // The device token is kept for the reporter, never written.
    EXPECT_EQ(kits::UsageReporter::shared().deviceToken(), "cafe01");
}

}  // namespace
