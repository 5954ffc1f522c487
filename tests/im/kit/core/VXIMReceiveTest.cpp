// The facade's receive path on the client library signed in to the sandbox's messaging
// service on loopback: what reaches the app, and when the kit would sound or notify.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "im/client/VXGroup.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationMessages.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

using kqx::testing::waitFor;

// What the facade told the app. It takes over every sound and notice, which is where the
// kit decided to alert: the tests read the decisions here.
class AppDelegate : public VXIMReceiveMessageDelegate {
  public:
    struct Notice {
        std::string uid;
        std::optional<std::string> senderName;
    };
    void onVXIMReceiveMessage(const std::shared_ptr<VXMessage>& message, int left) override {
        std::lock_guard lock(mutex_);
        lefts_.push_back(left);
        uids_.push_back(message ? message->messageUId.value_or("") : "");
    }
    bool onVXIMCustomAlertSound(const std::shared_ptr<VXMessage>& message) override {
        std::lock_guard lock(mutex_);
        sounds_.push_back(message->messageUId.value_or(""));
        return true;
    }
    bool onVXIMCustomLocalNotification(const std::shared_ptr<VXMessage>& message,
                                       const std::optional<std::string>& senderName) override {
        std::lock_guard lock(mutex_);
        notices_.push_back({message->messageUId.value_or(""), senderName});
        return true;
    }
    std::vector<int> lefts() const {
        std::lock_guard lock(mutex_);
        return lefts_;
    }
    std::vector<std::string> uids() const {
        std::lock_guard lock(mutex_);
        return uids_;
    }
    std::vector<std::string> sounds() const {
        std::lock_guard lock(mutex_);
        return sounds_;
    }
    std::vector<Notice> notices() const {
        std::lock_guard lock(mutex_);
        return notices_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<int> lefts_;
    std::vector<std::string> uids_;
    std::vector<std::string> sounds_;
    std::vector<Notice> notices_;
};

// The app's names: the recruiter and the demo group.
class Names : public VXIMUserInfoDataSource, public VXIMGroupInfoDataSource {
  public:
    void getUserInfoWithUserId(const std::string& userId, VXIMUserInfoDataSource::Completion completion) override {
        completion(userId == kPeer ? std::make_shared<VXUserInfo>(userId, "王经理", std::nullopt) : nullptr);
    }
    void getGroupInfoWithGroupId(const std::string& groupId, VXIMGroupInfoDataSource::Completion completion) override {
        completion(groupId == kGroup ? std::make_shared<VXGroup>(VXGroup::initWithGroupId(groupId, "金辉设计群", {}))
                                     : nullptr);
    }
};

class VXIMReceiveTest : public SignedInClientTest {
  protected:
    void InstallServices() override {
        accounts_.addDemoData();
        accounts_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        auto& im = VXIM::sharedVXIM();
        im.initWithAppKey(kAppKey);
        PointEngineAtSandbox();
        im.setReceiveMessageDelegate(app_);
        im.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(names_));
        im.setGroupInfoDataSource(std::static_pointer_cast<VXIMGroupInfoDataSource>(names_));
        base::NotificationCenter::defaultCenter().addObserver(
            this, kVXKitDispatchMessageNotification, [this](const base::Notification& n) {
                // The object travels with the notification.
                if (n.objectAs<VXMessage>()) ++dispatched_;
            });
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        SignedInClientTest::TearDown();
    }

    // Seeds messages for the sign-in's pull: each {"from", "type", "to", "classname", "content"},
    // newer than the demo's, in order.
    void seed(const std::vector<nlohmann::json>& messages) {
        nlohmann::json file = {{"messages", nlohmann::json::array()}};
        double minutesAgo = 0.5;
        for (auto entry : messages) {
            entry["minutesAgo"] = minutesAgo;
            minutesAgo -= 0.01;
            file["messages"].push_back(entry);
        }
        const auto path = std::filesystem::path(::testing::TempDir()) / "kit-receive-seed.json";
        std::ofstream(path) << file.dump();
        std::string error;
        ASSERT_TRUE(messages_.loadDemo(path.string(), &error)) << error;
    }

    // Signs in through the facade and waits until the pull's messages were handled.
    void signInThroughKit() {
        auto connected = std::make_shared<std::atomic<bool>>(false);
        VXIM::sharedVXIM().connectWithToken(
            "token-238514", [connected](const std::string&) { *connected = true; }, nullptr, nullptr);
        ASSERT_TRUE(waitFor([&] { return connected->load(); }));
        ASSERT_TRUE(waitFor([&] { return !requests("pullMsg").empty(); }));
        barrier();
    }

    // Waits until the notification status of the conversation has been answered once more:
    // every status query the kit made before has been answered by then.
    void settleAlerts(VXConversationType type, const std::string& targetId) {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        client().getConversationNotificationStatus(
            type, targetId, [answered](int) { *answered = true; }, [answered](int) { *answered = true; });
        ASSERT_TRUE(waitFor([&] { return answered->load(); }));
    }

    sandbox::AccountService accounts_;
    std::shared_ptr<AppDelegate> app_ = std::make_shared<AppDelegate>();
    std::shared_ptr<Names> names_ = std::make_shared<Names>();
    std::atomic<int> dispatched_{0};
};

nlohmann::json text(const std::string& from, const std::string& to, const std::string& words, int type = 1) {
    return {{"from", from}, {"type", type}, {"to", to}, {"content", {{"content", words}}}};
}

TEST_F(VXIMReceiveTest, ABatchReachesTheAppMessageByMessageAndSoundsOnceForTheLast) {
    std::vector<nlohmann::json> batch;
    for (int i = 1; i <= 20; ++i) batch.push_back(text(kPeer, kUser, "第" + std::to_string(i) + "条"));
    seed(batch);
    signInThroughKit();
    settleAlerts(VXConversationTypePrivate, kPeer);

    const auto lefts = app_->lefts();
    ASSERT_GE(lefts.size(), 20u);
    EXPECT_EQ(dispatched_.load(), static_cast<int>(lefts.size()));
    // One batch, counting down to its last message.
    for (size_t i = 0; i < lefts.size(); ++i) EXPECT_EQ(lefts[i], static_cast<int>(lefts.size() - 1 - i));
    // One sound at most, for the last message of the batch.
    const auto sounds = app_->sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds.front(), app_->uids().back());
}

// The last message of a sign-in's batch, and whether the kit sounds for it in the foreground.
struct LastMessageCase {
    const char* name;
    nlohmann::json last;
    bool showUnknownNotices = false;
    bool soundOff = false;
    size_t sounds = 0;
};

class VXIMForegroundAlertTest : public VXIMReceiveTest, public ::testing::WithParamInterface<LastMessageCase> {};

TEST_P(VXIMForegroundAlertTest, OnlyAStoredMessageOfAPeerSoundsUnlessSwitchedOff) {
    const auto& c = GetParam();
    VXIM::sharedVXIM().setShowUnkownMessageNotificaiton(c.showUnknownNotices);
    VXIM::sharedVXIM().setDisableMessageAlertSound(c.soundOff);
    seed({text(kPeer, kUser, "先来一条"), c.last});
    signInThroughKit();
    settleAlerts(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(app_->lefts().back(), 0);
    EXPECT_EQ(app_->sounds().size(), c.sounds);
    // Every message reached the app and the dispatch notification all the same.
    EXPECT_EQ(dispatched_.load(), static_cast<int>(app_->lefts().size()));
}

const nlohmann::json kCommand = {{"from", kPeer}, {"type", 1}, {"to", kUser}, {"classname", "VX:CmdMsg"},
                                 {"content", {{"name", "refresh"}, {"data", "1"}}}};
const nlohmann::json kUnknown = {{"from", kPeer}, {"type", 1}, {"to", kUser}, {"classname", "App:Sticker"},
                                 {"content", {{"sticker", "panda"}}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, VXIMForegroundAlertTest,
    ::testing::Values(LastMessageCase{"PeersText", text(kPeer, kUser, "最后一条"), false, false, 1},
                      LastMessageCase{"OwnMessage", text(kUser, kPeer, "我自己发的"), false, false, 0},
                      LastMessageCase{"Flag0Content", kCommand, false, false, 0},
                      LastMessageCase{"UnknownContent", kUnknown, false, false, 0},
                      LastMessageCase{"UnknownContentWithItsSwitch", kUnknown, true, false, 1},
                      LastMessageCase{"SoundSwitchedOff", text(kPeer, kUser, "最后一条"), false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages handed to the facade as the library hands them, after the sign-in stored the demo
// conversation with the recruiter.
TEST_F(VXIMReceiveTest, NoSoundOutsideAStoredConversationForStatusContentsABlockedConversationOrQuietHours) {
    signInThroughKit();
    auto& im = VXIM::sharedVXIM();
    int64_t ids = 900000;
    auto deliver = [&](const std::string& from, std::shared_ptr<VXMessageContent> content) {
        auto message = std::make_shared<VXMessage>(VXConversationTypePrivate, from, VXMessageDirectionReceive, ++ids,
                                                   std::move(content));
        message->senderUserId = from;
        message->messageUId = "direct-" + std::to_string(ids);
        const auto before = app_->sounds().size();
        im.onReceived(message, 0);
        settleAlerts(VXConversationTypePrivate, from);
        return app_->sounds().size() - before;
    };
    auto words = [] { return std::shared_ptr<VXMessageContent>(VXTextMessage::messageWithContent("在吗？")); };

    EXPECT_EQ(deliver(kPeer, words()), 1u);
    EXPECT_EQ(deliver(kPeer, std::make_shared<VXRealTimeLocationJoinMessage>()), 0u);  // flag 16
    EXPECT_EQ(deliver("69135588", words()), 0u);  // no stored conversation
    EXPECT_EQ(deliver(kPeer, nullptr), 0u);       // undecodable, without its switch

    // Blocked by the user.
    auto told = std::make_shared<std::atomic<int>>(0);
    client().setConversationNotificationStatus(
        VXConversationTypePrivate, kPeer, true, [told](int) { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 1; }));
    EXPECT_EQ(deliver(kPeer, words()), 0u);
    client().setConversationNotificationStatus(
        VXConversationTypePrivate, kPeer, false, [told](int) { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 2; }));
    EXPECT_EQ(deliver(kPeer, words()), 1u);

    // Quiet hours around now, learnt when the app comes back to the foreground.
    const auto start = base::dates::format(base::Date{base::Date::now().secondsSince1970 - 60}, "HH:mm:ss");
    client().setNotificationQuietHours(start, 120, [told] { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 3; }));
    ui::Application::shared().enterForeground();
    ASSERT_TRUE(waitFor([&] { return im.isNotificationQuiet(); }));
    EXPECT_EQ(deliver(kPeer, words()), 0u);
}

}  // namespace
}  // namespace clienttest
