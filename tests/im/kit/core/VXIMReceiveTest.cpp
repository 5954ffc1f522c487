// The facade's receive path on the client library signed in to the sandbox's messaging
// service on loopback: what reaches the app, and when the kit would sound or notify.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "im/client/VXDiscussion.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXGroup.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationMessages.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "im/kit/services/VXVoIPManager.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/device/LocalNotification.h"
#include "platform/device/SystemSound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "sandbox/AccountService.h"
#include "sandbox/FileService.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/core/KitFollowTesting.h"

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
        if (isFence(*message)) return fence(*message);
        sounds_.push_back(message->messageUId.value_or(""));
        return takeOver;
    }
    bool onVXIMCustomLocalNotification(const std::shared_ptr<VXMessage>& message,
                                       const std::optional<std::string>& senderName) override {
        std::lock_guard lock(mutex_);
        if (isFence(*message)) return fence(*message);
        notices_.push_back({message->messageUId.value_or(""), senderName});
        return takeOver;
    }
    // false: the app leaves sounds and notices to the kit.
    std::atomic<bool> takeOver{true};
    // The senders of the messages the tests push to wait on the kit's decisions: the app
    // notes their sounds and notices apart, and takes them over.
    static constexpr const char* kFencePrefix = "fence-";
    static bool isFence(const VXMessage& message) {
        return message.targetId.value_or("").rfind(kFencePrefix, 0) == 0;
    }
    // Whether the app was asked about the message's sound or notice.
    bool askedAbout(const std::string& uid) const {
        std::lock_guard lock(mutex_);
        return std::find(sounds_.begin(), sounds_.end(), uid) != sounds_.end() ||
               std::find(fences_.begin(), fences_.end(), uid) != fences_.end() ||
               std::any_of(notices_.begin(), notices_.end(), [&](const Notice& n) { return n.uid == uid; });
    }
    // The notices asked about for the message.
    std::vector<Notice> noticesOf(const std::string& uid) const {
        std::lock_guard lock(mutex_);
        std::vector<Notice> found;
        for (const auto& notice : notices_)
            if (notice.uid == uid) found.push_back(notice);
        return found;
    }
    bool received(const std::string& uid) const {
        std::lock_guard lock(mutex_);
        return std::find(uids_.begin(), uids_.end(), uid) != uids_.end();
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
    // Lock held.
    bool fence(const VXMessage& message) {
        fences_.push_back(message.messageUId.value_or(""));
        return true;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> fences_;
    std::vector<int> lefts_;
    std::vector<std::string> uids_;
    std::vector<std::string> sounds_;
    std::vector<Notice> notices_;
};

// The app's names: the recruiter and the demo group.
class Names : public VXIMUserInfoDataSource, public VXIMGroupInfoDataSource {
  public:
    void getUserInfoWithUserId(const std::string& userId, VXIMUserInfoDataSource::Completion completion) override {
        // It even names the chat room's id: no notice comes of it all the same.
        if (userId == "room-1") return completion(std::make_shared<VXUserInfo>(userId, "聊天室", std::nullopt));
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
        fileService_.install(server_);
        groups_.install(server_);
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
    void seed(const std::vector<nlohmann::json>& messages) { seedPull(messages); }

    // Signs in through the facade and waits until the pull's messages were handled.
    void signInThroughKit() {
        auto connected = std::make_shared<std::atomic<bool>>(false);
        VXIM::sharedVXIM().connectWithToken(
            "token-238514", [connected](const std::string&) { *connected = true; }, nullptr, nullptr);
        ASSERT_TRUE(waitFor([&] { return connected->load(); }));
        ASSERT_TRUE(waitFor([&] { return !requests("pullMsg").empty(); }));
        barrier();
    }

    // The kit asks the conversation's notification status before it sounds or notifies, and
    // the answer may come later on another thread; every sound and notice it decides on is put
    // to the app first. These wait until the app was asked count times in all.
    bool waitForSoundsAsked(size_t count) {
        return waitFor([&] { return app_->sounds().size() >= count; }) && app_->sounds().size() == count;
    }
    bool waitForNoticesAsked(size_t count) {
        return waitFor([&] { return app_->notices().size() >= count; }) && app_->notices().size() == count;
    }

    // A new discussion of the user's with the recruiter; its id, or empty when refused.
    std::string createDiscussion(const std::string& name) {
        auto created = std::make_shared<Reported<std::string>>();
        client().createDiscussion(
            name, {kPeer},
            [created](const std::shared_ptr<VXDiscussion>& d) {
                created->add(d && d->discussionId ? *d->discussionId : "");
            },
            [created](int) { created->add(""); });
        if (!created->waitForCount(1)) return "";
        return created->all().front();
    }
    // Pushes the message and answers its UID.
    std::string pushed(const vexaro::DownStreamMessage& message) {
        push(message);
        return message.msgid();
    }
    // Waits until the receive path of every message received before has run to its end: the
    // kit is handed messages one at a time, in order, so the app being handed a later one says
    // so. The later one is a command, which raises nothing.
    void passReceivePaths() {
        const auto marker = pushed(message(kPeer, 1, "VX:CmdMsg", R"({"name":"marker","data":""})"));
        ASSERT_TRUE(waitFor([&] { return app_->received(marker); }));
    }
    // Waits until the kit has raised whatever the messages received before were to raise. A
    // system message from a new sender always asks the app about its sound (in front) or its
    // notice (behind) and the app takes it over. The kit asks that sender's notification
    // status of the server, as no status of it is stored, after every status it asked for the
    // messages before; their answers are handled in order on the connection's thread, and
    // the kit decides on each answer there. Needs sounds or notices switched on.
    void settle() {
        const auto fence = pushed(message(AppDelegate::kFencePrefix + std::to_string(++fenceCount_), 6,
                                          "VX:TxtMsg", R"({"content":"fence"})"));
        ASSERT_TRUE(waitFor([&] { return app_->askedAbout(fence); }));
    }

    sandbox::AccountService accounts_;
    sandbox::FileService fileService_{files_};
    std::shared_ptr<AppDelegate> app_ = std::make_shared<AppDelegate>();
    std::shared_ptr<Names> names_ = std::make_shared<Names>();
    std::atomic<int> dispatched_{0};
    int fenceCount_ = 0;
};

nlohmann::json text(const std::string& from, const std::string& to, const std::string& words, int type = 1) {
    return {{"from", from}, {"type", type}, {"to", to}, {"content", {{"content", words}}}};
}

TEST_F(VXIMReceiveTest, ABatchReachesTheAppMessageByMessageAndSoundsOnceForTheLast) {
    std::vector<nlohmann::json> batch;
    for (int i = 1; i <= 20; ++i) batch.push_back(text(kPeer, kUser, "第" + std::to_string(i) + "条"));
    seed(batch);
    signInThroughKit();
    ASSERT_TRUE(waitForSoundsAsked(1));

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
    EXPECT_EQ(app_->lefts().back(), 0);
    // The switch counts when the message arrives: it may go back on once that is through.
    passReceivePaths();
    VXIM::sharedVXIM().setDisableMessageAlertSound(false);
    settle();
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
TEST_F(VXIMReceiveTest, NoSoundOutsideAStoredConversationForStatusContentsInQuietHoursOrABlockedConversation) {
    signInThroughKit();
    auto& im = VXIM::sharedVXIM();
    int64_t ids = 900000;
    // Hands the message over and answers its UID; whether it sounds is read from whether the
    // kit asked the app about its sound.
    auto deliver = [&](const std::string& from, std::shared_ptr<VXMessageContent> content) {
        auto message = std::make_shared<VXMessage>(VXConversationTypePrivate, from, VXMessageDirectionReceive, ++ids,
                                                   std::move(content));
        message->senderUserId = from;
        message->messageUId = "direct-" + std::to_string(ids);
        im.onReceived(message, 0);
        return *message->messageUId;
    };
    auto words = [] { return std::shared_ptr<VXMessageContent>(VXTextMessage::messageWithContent("在吗？")); };

    const auto sounding = deliver(kPeer, words());
    EXPECT_TRUE(waitFor([&] { return app_->askedAbout(sounding); }));
    const std::vector<std::string> silent = {
        deliver(kPeer, std::make_shared<VXRealTimeLocationJoinMessage>()),  // flag 16
        deliver("69135588", words()),                                       // no stored conversation
        deliver(kPeer, nullptr),                                            // undecodable, without its switch
    };
    settle();
    for (const auto& uid : silent) EXPECT_FALSE(app_->askedAbout(uid)) << uid;

    // Quiet hours around now, learnt when the app comes back to the foreground.
    auto told = std::make_shared<std::atomic<int>>(0);
    const auto start = base::dates::format(base::Date{base::Date::now().secondsSince1970 - 60}, "HH:mm:ss");
    client().setNotificationQuietHours(start, 120, [told] { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 1; }));
    ui::Application::shared().enterForeground();
    ASSERT_TRUE(waitFor([&] { return im.isNotificationQuiet(); }));
    const auto inQuietHours = deliver(kPeer, words());
    client().removeNotificationQuietHours([told] { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 2; }));
    ui::Application::shared().enterForeground();
    ASSERT_TRUE(waitFor([&] { return !im.isNotificationQuiet(); }));
    settle();
    EXPECT_FALSE(app_->askedAbout(inQuietHours));

    // Blocked by the user: a blocked status never sounds, however late its answer.
    client().setConversationNotificationStatus(
        VXConversationTypePrivate, kPeer, true, [told](int) { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 3; }));
    auto status = std::make_shared<std::atomic<int>>(-1);
    client().getConversationNotificationStatus(
        VXConversationTypePrivate, kPeer, [status](int s) { *status = s; }, [status](int) { *status = -2; });
    ASSERT_TRUE(waitFor([&] { return status->load() != -1; }));
    ASSERT_EQ(status->load(), 0);
    const auto blocked = deliver(kPeer, words());
    settle();
    EXPECT_FALSE(app_->askedAbout(blocked));
}

// The senders' names of the notices the kit would post, in the background.
TEST_F(VXIMReceiveTest, InTheBackgroundANoticeNamesTheSenderAsItsConversationTypeSays) {
    signInThroughKit();
    auto joined = std::make_shared<std::atomic<int>>(0);
    client().joinChatRoom(
        "room-1", 10, [joined] { *joined = 1; }, [joined](int) { *joined = -1; });
    ASSERT_TRUE(waitFor([&] { return joined->load() != 0; }));
    ASSERT_EQ(joined->load(), 1);
    // A discussion of the user's, and the public services she follows, with their profiles stored.
    const std::string discussionId = createDiscussion("金饰设计讨论");
    ASSERT_FALSE(discussionId.empty());
    ASSERT_NO_FATAL_FAILURE(kittest::followPublicService(7, "kqx-news"));
    ASSERT_NO_FATAL_FAILURE(kittest::followPublicService(8, "kqx-jobs"));
    ui::Application::shared().enterBackground();
    struct Case {
        const char* what;
        std::string from;
        int type;
        std::string groupId;
        std::string content;
        std::optional<std::optional<std::string>> name;  // nullopt: no notice
    } cases[] = {
        {"private", kPeer, 1, "", R"({"content":"在吗？"})", std::optional<std::string>("王经理")},
        {"group", kPeer, 3, kGroup, R"({"content":"大家好"})", std::optional<std::string>("金辉设计群")},
        {"discussion", kPeer, 2, discussionId, R"({"content":"大家看看这款"})",
         std::optional<std::string>("金饰设计讨论")},
        {"customer service with its name", "kf001", 5, "",
         R"({"content":"您好","user":{"id":"kf001","name":"小美"}})", std::optional<std::string>("小美")},
        {"customer service", "kf002", 5, "", R"({"content":"您好"})", std::optional<std::string>("客服")},
        {"system, known", kPeer, 6, "", R"({"content":"系统通知"})", std::optional<std::string>("王经理")},
        {"system, unknown", "10000", 6, "", R"({"content":"系统通知"})", std::optional<std::string>()},
        {"public service", "kqx-jobs", 8, "", R"({"content":"新职位推荐"})",
         std::optional<std::string>("珠宝招聘助手")},
        {"app public service", "kqx-news", 7, "", R"({"content":"今日金价"})",
         std::optional<std::string>("珠宝行业资讯")},
        {"private, unknown sender", "69135588", 1, "", R"({"content":"你好"})", std::nullopt},
        {"chat room", kPeer, 4, "room-1", R"({"content":"大家好"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto uid = pushed(message(c.from, c.type, "VX:TxtMsg", c.content, c.groupId));
        if (c.name) ASSERT_TRUE(waitFor([&] { return !app_->noticesOf(uid).empty(); }));
        settle();
        // It reached the app all the same; a notice comes once at most.
        EXPECT_TRUE(app_->received(uid));
        const auto notices = app_->noticesOf(uid);
        if (!c.name) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.back().senderName, *c.name);
    }
    EXPECT_TRUE(app_->sounds().empty());
}

// Notifications switched off, outside quiet hours: nothing is noticed until they are on again.
TEST_F(VXIMReceiveTest, NotificationsSwitchedOffPostNoNoticeOutsideQuietHoursToo) {
    signInThroughKit();
    auto& im = VXIM::sharedVXIM();
    ui::Application::shared().enterBackground();
    ASSERT_FALSE(im.isNotificationQuiet());
    im.setDisableMessageNotificaiton(true);
    const auto unnoticed = pushed(message(kPeer, 1, "VX:TxtMsg", R"({"content":"在吗？"})"));
    // The switch counts when the message arrives: it may go back on once that is through.
    passReceivePaths();
    im.setDisableMessageNotificaiton(false);
    settle();
    EXPECT_TRUE(app_->noticesOf(unnoticed).empty());

    const auto noticed = pushed(message(kPeer, 1, "VX:TxtMsg", R"({"content":"面试定在周五"})"));
    ASSERT_TRUE(waitFor([&] { return !app_->noticesOf(noticed).empty(); }));
    EXPECT_EQ(app_->noticesOf(noticed).front().senderName, "王经理");
    EXPECT_TRUE(app_->noticesOf(unnoticed).empty());
}

// A discussion notification never sounds; behind, its notice carries the discussion's name.
TEST_F(VXIMReceiveTest, ADiscussionNotificationMakesNoSoundAndIsNoticedUnderTheDiscussionsName) {
    signInThroughKit();
    const std::string discussionId = createDiscussion("金饰设计讨论");
    ASSERT_FALSE(discussionId.empty());
    // The digest names the member who acted as the kit knows him.
    VXIM::sharedVXIM().refreshUserInfoCache(std::make_shared<VXUserInfo>(kPeer, "王经理", std::nullopt),
                                            kPeer);
    app_->takeOver = false;
    auto played = [] { return device::SystemSound::playedSounds().size(); };
    auto presented = [] { return device::LocalNotifications::presentedNotifications(); };
    const auto playedBefore = played();
    const std::string renamed = R"({"type":3,"operator":"561207","extension":"金饰设计讨论"})";

    // In front the app is asked, then the kit keeps quiet for the notification...
    const auto quiet = pushed(message(kPeer, 2, "VX:DizNtf", renamed, discussionId));
    settle();
    EXPECT_TRUE(app_->askedAbout(quiet));
    EXPECT_EQ(played(), playedBefore);
    // ...while a text of the same discussion sounds.
    const auto sounding = pushed(message(kPeer, 2, "VX:TxtMsg", R"({"content":"看看这款"})", discussionId));
    ASSERT_TRUE(waitFor([&] { return played() == playedBefore + 1; }));
    EXPECT_TRUE(app_->askedAbout(sounding));
    base::Clock::advance(1);

    // Behind, the notice is the discussion's name, a colon and the notification's digest.
    ui::Application::shared().enterBackground();
    const auto presentedBefore = presented().size();
    const auto noticed = pushed(message(kPeer, 2, "VX:DizNtf", renamed, discussionId));
    ASSERT_TRUE(waitFor([&] { return presented().size() == presentedBefore + 1; }));
    const auto digest = VXKitUtility::formatMessage(
        VXDiscussionNotificationMessage::notificationWithType(3, kPeer, "金饰设计讨论").get());
    ASSERT_TRUE(digest);
    EXPECT_EQ(presented().back().alertBody, "金饰设计讨论:" + *digest);
    ASSERT_EQ(app_->noticesOf(noticed).size(), 1u);
    EXPECT_EQ(app_->noticesOf(noticed).front().senderName, "金饰设计讨论");
    EXPECT_EQ(played(), playedBefore + 1);
}

TEST_F(VXIMReceiveTest, ACallInvitationInTheBackgroundNotifiesEvenInQuietHours) {
    signInThroughKit();
    auto& im = VXIM::sharedVXIM();
    auto told = std::make_shared<std::atomic<int>>(0);
    const auto start = base::dates::format(base::Date{base::Date::now().secondsSince1970 - 60}, "HH:mm:ss");
    client().setNotificationQuietHours(start, 120, [told] { ++*told; }, [told](int) { ++*told; });
    ASSERT_TRUE(waitFor([&] { return told->load() == 1; }));
    ui::Application::shared().enterBackground();
    ASSERT_TRUE(waitFor([&] { return im.isNotificationQuiet(); }));
    im.setDisableMessageNotificaiton(true);

    const auto invitation = R"({"sessionId":"s1","ip":"127.0.0.1","remoteTransferPort":4000,)"
                            R"("remoteControlPort":4001,"toId":"238514","toUserName":"","fromId":"561207",)"
                            R"("fromUserName":""})";
    const int dispatchedBefore = dispatched_.load();
    push(message(kPeer, 1, "VX:VoipCallMsg", invitation));
    ASSERT_TRUE(waitFor([&] { return app_->notices().size() == 1; }));
    EXPECT_EQ(app_->notices().back().senderName, "王经理");
    // The hub took it: not dispatched, and the text that follows raises nothing in quiet hours.
    EXPECT_EQ(dispatched_.load(), dispatchedBefore);
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"接电话"})"));
    passReceivePaths();  // quiet: decided on the receive path, asking nothing
    EXPECT_EQ(app_->notices().size(), 1u);
    // Never stored, never counted.
    auto latest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 5);
    ASSERT_TRUE(latest);
    for (const auto& stored : *latest) EXPECT_NE(stored->objectName, "VX:VoipCallMsg");

    // In the foreground the same invitation is dispatched like any other message.
    ui::Application::shared().enterForeground();
    const int dispatchedInFront = dispatched_.load();
    push(message(kPeer, 1, "VX:VoipCallMsg", invitation));
    EXPECT_TRUE(waitFor([&] { return dispatched_.load() == dispatchedInFront + 1; }));
    EXPECT_EQ(app_->notices().size(), 1u);
}

TEST_F(VXIMReceiveTest, ACallInvitationNotFromItsCallerRaisesNoNoticeInTheBackground) {
    signInThroughKit();
    ui::Application::shared().enterBackground();
    // The peer sends it, but names another caller.
    const auto forged = R"({"sessionId":"s1","ip":"127.0.0.1","remoteTransferPort":4000,)"
                        R"("remoteControlPort":4001,"toId":"238514","toUserName":"","fromId":"69135588",)"
                        R"("fromUserName":""})";
    push(message(kPeer, 1, "VX:VoipCallMsg", forged));
    const auto text = message(kPeer, 1, "VX:TxtMsg", R"({"content":"在吗"})");
    push(text);
    ASSERT_TRUE(waitFor([&] { return !app_->noticesOf(text.msgid()).empty(); }));
    passReceivePaths();
    EXPECT_EQ(app_->notices().size(), 1u);  // the text's only
}

std::shared_ptr<const ui::Image> picture(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF3366CCu);
    return ui::Image::fromPixels(width, height, std::move(pixels));
}

// Each phase of the sends through the facade, as "VXKitSendingMessageNotification" tells it.
class SendPhases {
  public:
    SendPhases() {
        base::NotificationCenter::defaultCenter().addObserver(
            this, kVXKitSendingMessageNotification, [this](const base::Notification& n) {
                std::string line;
                if (n.userInfo.empty()) {
                    line = n.objectAs<VXMessage>() ? "begin" : "begin without message";
                } else {
                    line = "status " + std::to_string(n.value<unsigned>("sentStatus")) + " to " +
                           n.value<std::string>("targetId") + " type " +
                           std::to_string(n.value<unsigned>("conversationType"));
                    if (n.userInfo.count("progress")) line += " progress " + std::to_string(n.value<int>("progress"));
                    if (n.userInfo.count("error")) line += " error " + std::to_string(n.value<int>("error"));
                    if (n.value<std::shared_ptr<VXMessageContent>>("content")) line += " with content";
                }
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            });
    }
    ~SendPhases() { base::NotificationCenter::defaultCenter().removeObserver(this); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(VXIMReceiveTest, EachSendPhaseIsPostedWithItsDictionary) {
    auto& im = VXIM::sharedVXIM();
    SendPhases phases;
    auto outcomes = std::make_shared<Reported<std::string>>();
    auto success = [outcomes](int64_t) { outcomes->add("sent"); };
    auto error = [outcomes](int code, int64_t) { outcomes->add("error " + std::to_string(code)); };

    // The begin phase is posted when the library's call returns; a phase may come from the
    // library's thread before that, so each send's phases are compared as a set.
    auto phasesSince = [&](size_t first) {
        auto lines = phases.lines();
        std::vector<std::string> since(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
        std::sort(since.begin(), since.end());
        return since;
    };

    // Not connected yet: refused.
    ASSERT_NE(im.sendMessage(1, kPeer, VXTextMessage::messageWithContent("在吗？"), std::nullopt, std::nullopt,
                             success, error),
              nullptr);
    ASSERT_TRUE(outcomes->waitForCount(1));
    const std::string refusal = outcomes->all()[0];
    ASSERT_EQ(refusal.rfind("error ", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return phases.lines().size() == 2; }));
    EXPECT_EQ(phasesSince(0), (std::vector<std::string>{
                                  "begin", "status 20 to 561207 type 1 " + refusal + " with content"}));

    signInThroughKit();
    // The user's own info goes with what she sends when the app asks for it.
    im.setCurrentUserInfo(std::make_shared<VXUserInfo>(kUser, "林小姐", std::nullopt));
    im.setEnableMessageAttachUserInfo(true);
    auto hello = VXTextMessage::messageWithContent("您好");
    ASSERT_NE(im.sendMessage(1, kPeer, hello, std::nullopt, std::nullopt, success, error), nullptr);
    ASSERT_NE(hello->getSenderUserInfo(), nullptr);
    EXPECT_EQ(hello->getSenderUserInfo()->name(), "林小姐");
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchUserInfo(kUser)->name(), "林小姐");
    im.setEnableMessageAttachUserInfo(false);
    ASSERT_TRUE(outcomes->waitForCount(2));
    EXPECT_EQ(outcomes->all()[1], "sent");
    ASSERT_TRUE(waitFor([&] { return phases.lines().size() == 4; }));
    EXPECT_EQ(phasesSince(2), (std::vector<std::string>{"begin", "status 30 to 561207 type 1 with content"}));

    auto percents = std::make_shared<Reported<int>>();
    ASSERT_NE(im.sendImageMessage(1, kPeer, VXImageMessage::messageWithImage(picture(64, 48)), std::nullopt,
                                  std::nullopt, [percents](int p, int64_t) { percents->add(p); }, success, error),
              nullptr);
    ASSERT_TRUE(outcomes->waitForCount(3));
    EXPECT_EQ(outcomes->all()[2], "sent");
    ASSERT_GT(percents->count(), 0u);
    EXPECT_EQ(percents->all().back(), 100);
    // begin, one progress phase per report, then the success: all posted by the time success ran.
    const auto imagePhases = phasesSince(4);
    EXPECT_EQ(imagePhases.size(), percents->count() + 2);
    EXPECT_EQ(std::count(imagePhases.begin(), imagePhases.end(), "begin"), 1);
    EXPECT_EQ(std::count(imagePhases.begin(), imagePhases.end(), "status 10 to 561207 type 1 progress 100"), 1);
    EXPECT_EQ(std::count(imagePhases.begin(), imagePhases.end(), "status 30 to 561207 type 1 with content"), 1);
    // The refused send without a target id still says it began, with no message.
    EXPECT_EQ(im.sendMessage(1, "", VXTextMessage::messageWithContent("x"), std::nullopt, std::nullopt, nullptr,
                             nullptr),
              nullptr);
    EXPECT_EQ(phases.lines().back(), "begin without message");
}

// A refused token without the app's handler is reported as a status, never called.
TEST_F(VXIMReceiveTest, SigningInGivesTheCallFrontTheAppKeyTheTokenAndTheUserId) {
    signInThroughKit();
    auto& front = VXVoIPManager::sharedVoipManager();
    EXPECT_EQ(front.currentAppKey(), kAppKey);
    EXPECT_EQ(front.connectToken(), "token-238514");
    EXPECT_EQ(front.currentUserId(), "238514");
}

TEST_F(VXIMReceiveTest, ARefusedTokenWithoutItsHandlerReportsItsStatus) {
    auto heard = std::make_shared<Reported<int>>();
    struct Statuses : VXIMConnectionStatusDelegate {
        explicit Statuses(std::shared_ptr<Reported<int>> r) : reported(std::move(r)) {}
        void onVXIMConnectionStatusChanged(int status) override { reported->add(status); }
        std::shared_ptr<Reported<int>> reported;
    };
    auto delegate = std::make_shared<Statuses>(heard);
    VXIM::sharedVXIM().setConnectionStatusDelegate(delegate);
    auto errors = std::make_shared<Reported<int>>();
    VXIM::sharedVXIM().connectWithToken("token-nobody-has", nullptr, [errors](int code) { errors->add(code); },
                                        nullptr);
    ASSERT_TRUE(waitFor([&] {
        const auto all = heard->all();
        return std::find(all.begin(), all.end(), vxcode::kTokenIncorrect) != all.end();
    }));
    EXPECT_EQ(errors->count(), 0u);
}

TEST_F(VXIMReceiveTest, TheKitSoundsAndNotifiesItselfUnlessTheAppTakesOver) {
    signInThroughKit();
    auto sounds = [] { return device::SystemSound::playedSounds().size(); };
    auto notices = [] { return device::LocalNotifications::presentedNotifications(); };
    const auto soundsBefore = sounds();
    const auto noticesBefore = notices().size();

    // The app takes over: the kit makes no sound and posts no notice.
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"在吗？"})"));
    ASSERT_TRUE(waitForSoundsAsked(1));
    EXPECT_EQ(sounds(), soundsBefore);
    base::Clock::advance(1);

    // Left to the kit: the new-message sound in front...
    app_->takeOver = false;
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"在吗？"})"));
    ASSERT_TRUE(waitForSoundsAsked(2));
    // The kit plays it just after asking the app.
    EXPECT_TRUE(waitFor([&] { return sounds() == soundsBefore + 1; }));
    base::Clock::advance(1);

    // ...and in the background the notice, named and with its digest.
    ui::Application::shared().enterBackground();
    app_->takeOver = true;
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"面试定在周五"})"));
    ASSERT_TRUE(waitForNoticesAsked(1));
    EXPECT_EQ(notices().size(), noticesBefore);
    app_->takeOver = false;
    push(message(kPeer, 1, "VX:TxtMsg", R"({"content":"面试定在周五"})"));
    ASSERT_TRUE(waitForNoticesAsked(2));
    ASSERT_TRUE(waitFor([&] { return notices().size() == noticesBefore + 1; }));
    EXPECT_EQ(notices().back().alertBody, "王经理:面试定在周五");
    EXPECT_EQ(sounds(), soundsBefore + 1);
}

}  // namespace
}  // namespace clienttest
