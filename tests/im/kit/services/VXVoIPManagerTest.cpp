/*
 * Exercises the call front at three levels: how the hub passes credentials to it, how it refuses
 * incomplete requests, and how a whole call runs through it. The hub, the front and the bridge are
 * shared instances, so values set on them carry over from one step to the next. Requests answer
 * through a pair of blocks that write into a FrontReport, which the test thread polls. In the full
 * call, the session returned by the start feeds the accept and then the end, so those steps must
 * run in that order.
 */
#include "im/kit/services/VXVoIPManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/ui/Application.h"
#include "protocol-stack/Voip/VoipTesting.h"
#include "tests/protocol-stack/Voip/VoipTestSupport.h"

namespace {

using kqx::testing::kVoipTestAppKey;

// What the blocks of one front request got, on the signalling thread.
struct FrontReport {
    // Guards the fields below, since the blocks write them on another thread while wait() polls.
    std::mutex lock;
    // Both blocks raise this one counter, so a value of 1 means that exactly one of the two ran,
    // and only once.
    int reports = 0;
    std::string data;
    int32_t length = 0;
    int32_t code = 0;
    std::string message;

    // The block captures this as a plain pointer, so the report must outlive it. The captured held
    // adds one owner per copy of the block, which lets a test see when the copies are gone.
    VXVoIPManager::DataReceiver dataBlock(std::shared_ptr<int> held = nullptr) {
        return [this, held](const std::string& bytes, int32_t size) {
            std::lock_guard guard(lock);
            ++reports;
            data = bytes;
            length = size;
        };
    }
    VXVoIPManager::ErrorReceiver errorBlock(std::shared_ptr<int> held = nullptr) {
        return [this, held](int32_t status, const std::string& text) {
            std::lock_guard guard(lock);
            ++reports;
            code = status;
            message = text;
        };
    }
    // Returns at the first report and cannot rule out a second, so tests check the exact count
    // later.
    bool wait() {
        return kqx::testing::waitFor([this] {
            std::lock_guard guard(lock);
            return reports > 0;
        });
    }
};

TEST(VXVoIPManagerTest, TheHubHandsTheFrontItsCredentialsOnlyWhenTheyChange) {
    auto& hub = VXVoIPMessageCenter::sharedInstance();
    auto& front = VXVoIPManager::sharedVoipManager();
    hub.setCurrentAppKey(kVoipTestAppKey);
    hub.setToken("demo-im-token-238514");
    hub.setCurrentUserId("238514");
    EXPECT_EQ(front.currentAppKey(), kVoipTestAppKey);
    EXPECT_EQ(front.connectToken(), "demo-im-token-238514");
    EXPECT_EQ(front.currentUserId(), "238514");

    // The same values again do not reach the front, which keeps what it was given since.
    front.setCurrentAppKey("other");
    // Written straight to the front, behind the hub's back: had the hub forwarded its unchanged
    // values again, they would overwrite "other".
    front.setConnectToken("other");
    front.setCurrentUserId("other");
    hub.setCurrentAppKey(kVoipTestAppKey);
    hub.setToken("demo-im-token-238514");
    hub.setCurrentUserId("238514");
    EXPECT_EQ(front.currentAppKey(), "other");
    EXPECT_EQ(front.connectToken(), "other");
    EXPECT_EQ(front.currentUserId(), "other");
    // This differs from the hub's last id, 238514, so it is passed on and replaces "other".
    hub.setCurrentUserId("561207");
    EXPECT_EQ(front.currentUserId(), "561207");
}

TEST(VXVoIPManagerTest, WithoutTheIdsItNeedsTheFrontSendsNothingAndCallsNoBlock) {
    kqx::testing::VoipSandbox world;
    auto& front = VXVoIPManager::sharedVoipManager();
    front.setCurrentAppKey(kVoipTestAppKey);
    front.setConnectToken("demo-im-token-238514");
    VXAVLibCaller::sharedAVLibCaller().setVoipLocalPort(kqx::testing::freeCallPort());
    auto& application = ui::Application::shared();
    FrontReport report;

    // Has to come before the user id is set below, because that id is the only thing this request
    // lacks.
    front.startVoipWith("561207", report.dataBlock(), report.errorBlock());  // no signed-in user
    front.setCurrentUserId("238514");
    front.startVoipWith("", report.dataBlock(), report.errorBlock());
    // Each of the three accepts leaves out one value, first the session, then the peer, then the
    // address, so each refusal is shown on its own.
    front.acceptVoipWith("561207", "", "127.0.0.1", 5000, 5001, report.dataBlock(), report.errorBlock());
    front.acceptVoipWith("", "voip-1", "127.0.0.1", 5000, 5001, report.dataBlock(), report.errorBlock());
    front.acceptVoipWith("561207", "voip-1", "", 5000, 5001, report.dataBlock(), report.errorBlock());
    EXPECT_EQ(voip::testing::runningThreads(), 0);

    // An end without a session still lets the screen lock again.
    application.idleTimerDisabled = true;
    front.endVoipWith("561207", "", report.dataBlock(), report.errorBlock());
    EXPECT_TRUE(kqx::testing::waitFor([&] { return !application.idleTimerDisabled; }));
    EXPECT_EQ(voip::testing::runningThreads(), 0);
    EXPECT_EQ(report.reports, 0);
    // Neither the navigation nor the voice server saw traffic, so the requests stopped inside the
    // front.
    EXPECT_EQ(world.navigation.requestCount(), 0u);
    EXPECT_TRUE(world.voice.received().empty());
}

TEST(VXVoIPManagerTest, ACallThroughTheFrontReachesTheBlocksOnceAndLetsThemGo) {
    kqx::testing::VoipSandbox world;
    auto& front = VXVoIPManager::sharedVoipManager();
    auto& bridge = VXAVLibCaller::sharedAVLibCaller();
    auto& application = ui::Application::shared();
    front.setCurrentAppKey(kVoipTestAppKey);
    front.setConnectToken("demo-im-token-238514");
    front.setCurrentUserId("238514");
    const int callerPort = kqx::testing::freeCallPort();
    bridge.setVoipLocalPort(callerPort);

    // Starts with one owner. The blocks add theirs, so a use count back at 1 shows that every copy
    // of them was destroyed.
    auto held = std::make_shared<int>(0);
    FrontReport call;
    front.startVoipWith("561207", call.dataBlock(held), call.errorBlock(held));
    ASSERT_TRUE(call.wait());
    const std::string session = call.data.substr(0, call.data.find('|'));
    const std::string expected = session + "|127.0.0.1|" + std::to_string(world.voice.relayPort()) + "|" +
                                 std::to_string(world.voice.controlPort());
    EXPECT_EQ(call.data, expected);
    EXPECT_EQ(call.length, static_cast<int32_t>(expected.size()));
    EXPECT_TRUE(kqx::testing::waitFor([&] { return application.idleTimerDisabled; }));
    // The listener went with its one report, and the blocks with it.
    EXPECT_TRUE(kqx::testing::waitFor([&] { return held.use_count() == 1; }));
    // Lets the start's threads finish before the local port changes and the next request begins.
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    // The callee's side, in this same process: it accepts what the invitation named.
    bridge.setVoipLocalPort(kqx::testing::freeCallPort());
    FrontReport accept;
    front.acceptVoipWith("238514", session, "127.0.0.1", world.voice.relayPort(), world.voice.controlPort(),
                         accept.dataBlock(held), accept.errorBlock(held));
    ASSERT_TRUE(accept.wait());
    // Only the error block sets code, so a successful accept also reports through it, with status
    // 200.
    EXPECT_EQ(accept.code, 200);
    EXPECT_EQ(accept.message, "status code");
    EXPECT_TRUE(kqx::testing::waitFor([&] { return held.use_count() == 1; }));
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    FrontReport end;
    front.endVoipWith("238514", session, end.dataBlock(), end.errorBlock());
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code, 200);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return !application.idleTimerDisabled; }));
    EXPECT_TRUE(world.voice.openSessions().empty());
    // Counted after the whole call, so a late second report from an earlier request would show
    // here too.
    for (auto* report : {&call, &accept, &end}) EXPECT_EQ(report->reports, 1);
}

}  // namespace
