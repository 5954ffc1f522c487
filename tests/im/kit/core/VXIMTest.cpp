/*
 * Exercises the shared VXIM object as an app would: it is configured, fed connection statuses and
 * messages, and watched through delegates, notifications and the two info caches. Events enter
 * through onConnectionStatusChanged, onReceived and the refresh calls; small recorders and
 * observer lambdas write down what comes out, and whole sequences are compared so that order
 * counts too. Delayed work is driven by advancing base::Clock, so no test sleeps. Since every test
 * reaches the same singletons, observers that capture locals are removed before the test returns.
 */
#include "im/kit/core/VXIM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXGroup.h"
#include "im/client/VXIMClientState.h"
#include "im/kit/core/VXBaseViewController.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

// Keeps statuses in arrival order, so that a lost, repeated or reordered report shows up in one
// vector comparison.
struct StatusRecorder : VXIMConnectionStatusDelegate {
    void onVXIMConnectionStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

// Logs the left count of each call but only the thread of the latest one. Nothing here is locked,
// so a test that delivers from another thread has to join it before reading the fields.
struct MessageRecorder : VXIMReceiveMessageDelegate {
    void onVXIMReceiveMessage(const std::shared_ptr<VXMessage>&, int left) override {
        lefts.push_back(left);
        threadId = std::this_thread::get_id();
    }
    std::vector<int> lefts;
    std::thread::id threadId;
};

// Overrides nothing and can still be instantiated, so both interfaces must keep default bodies for
// their methods. Adding a pure virtual method to either would break the build here.
struct EmptyDataSource : VXIMUserInfoDataSource, VXIMGroupInfoDataSource {};

TEST(VXIMTest, KeepsWhatTheAppConfiguresAndInitialisesOnce) {
    auto& im = VXIM::sharedVXIM();
    EXPECT_EQ(&im, &VXIM::sharedVXIM());
    // These defaults hold only while nothing has configured the shared object yet, so they are
    // read before the first setter.
    EXPECT_EQ(im.appKey(), "");
    EXPECT_EQ(im.globalConversationAvatarStyle(), 0);
    EXPECT_EQ(im.globalMessageAvatarStyle(), 0);

    im.initWithAppKey("k7tq2mzr9hvy4");
    im.initWithAppKey("k7tq2mzr9hvy4");  // only a warning
    EXPECT_EQ(im.appKey(), "k7tq2mzr9hvy4");
    // A different key replaces the earlier one; the first key does not stick.
    im.initWithAppKey("otherkey");
    EXPECT_EQ(im.appKey(), "otherkey");

    im.setGlobalConversationAvatarStyle(1);
    im.setGlobalMessageAvatarStyle(1);
    EXPECT_EQ(im.globalConversationAvatarStyle(), 1);
    EXPECT_EQ(im.globalMessageAvatarStyle(), 1);

    // The second call counts like the first although no login lies between them, so logout has no
    // early return that skips the counter.
    im.logout();
    im.logout();
    EXPECT_EQ(im.logoutCount(), 2);
}

TEST(VXIMTest, HoldsDelegatesAndDataSourcesWeakly) {
    auto& im = VXIM::sharedVXIM();
    auto status = std::make_shared<StatusRecorder>();
    auto messages = std::make_shared<MessageRecorder>();
    auto provider = std::make_shared<EmptyDataSource>();
    im.setConnectionStatusDelegate(status);
    im.setReceiveMessageDelegate(messages);
    // One object serves both roles. Each cast pointer shares ownership with provider and is a
    // temporary, so after these two lines the local provider is again the only lasting owner.
    im.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider));
    im.setGroupInfoDataSource(std::static_pointer_cast<VXIMGroupInfoDataSource>(provider));
    EXPECT_EQ(im.connectionStatusDelegate(), status);
    EXPECT_EQ(im.receiveMessageDelegate(), messages);
    EXPECT_NE(im.userInfoDataSource(), nullptr);
    EXPECT_NE(im.groupInfoDataSource(), nullptr);

    // The locals hold the last strong references. If VXIM kept one of its own, the getters below
    // would still return an object.
    status.reset();
    messages.reset();
    provider.reset();
    EXPECT_EQ(im.connectionStatusDelegate(), nullptr);
    EXPECT_EQ(im.receiveMessageDelegate(), nullptr);
    EXPECT_EQ(im.userInfoDataSource(), nullptr);
    EXPECT_EQ(im.groupInfoDataSource(), nullptr);
    // Reports without anyone listening are harmless.
    im.onConnectionStatusChanged(6);
    im.onReceived(nullptr, 0);
}

TEST(VXIMTest, RelaysStatusesAtOnceAndPostsAllButTheUnsettledOnes) {
    auto& im = VXIM::sharedVXIM();
    auto status = std::make_shared<StatusRecorder>();
    im.setConnectionStatusDelegate(status);
    std::vector<int> posted;
    // Only the address of owner matters: it is the key under which the observer is registered and
    // later removed.
    int owner = 0;
    // The delayed check compares against this value, so it is set to 0 to make both held-back
    // statuses, -1 and 11, out of date by the time the check runs.
    VXIMClient::sharedVXIMClient().state().setLastStatus(0);
    // The name is spelled out here while the next test uses the constant, so together they pin the
    // string that other observers may rely on.
    base::NotificationCenter::defaultCenter().addObserver(
        &owner, "VXKitDispatchConnectionStatusChangedNotification",
        [&](const base::Notification& n) {
            auto status = n.objectAs<int>();
            // -100 stands for a notification without an int object. It is none of the statuses
            // sent below, so it would make the comparison fail.
            posted.push_back(status ? *status : -100);
        });

    // Of the five, -1 and 11 are held back from the notification, which leaves 0, 6 and 1 in their
    // original order; the delegate gets all five.
    for (int s : {0, -1, 6, 11, 1}) im.onConnectionStatusChanged(s);
    EXPECT_EQ(status->statuses, (std::vector<int>{0, -1, 6, 11, 1}));
    EXPECT_EQ(posted, (std::vector<int>{0, 6, 1}));
    // The unsettled ones are checked again 3 s later; the library says 0 by then: nothing more.
    base::Clock::advance(3.0);
    EXPECT_EQ(posted, (std::vector<int>{0, 6, 1}));
    // The lambda refers to posted on this stack frame, so the registration must end before the
    // test does.
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(VXIMTest, AnUnsettledStatusIsPostedOnlyWhenStillCurrentThreeSecondsLater) {
    auto& im = VXIM::sharedVXIM();
    auto& state = VXIMClient::sharedVXIMClient().state();
    auto heard = std::make_shared<StatusRecorder>();
    im.setConnectionStatusDelegate(heard);
    std::vector<int> posted;
    int owner = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        &owner, kVXKitDispatchConnectionStatusChangedNotification, [&](const base::Notification& n) {
            // ASSERT returns from the lambda only, which is enough to keep a null pointer from
            // being dereferenced two lines down.
            ASSERT_NE(n.objectAs<int>(), nullptr);
            // The status travels as the notification's object; nothing is duplicated in userInfo.
            EXPECT_TRUE(n.userInfo.empty());
            posted.push_back(*n.objectAs<int>());
        });

    // -1, then 0 within 3 s: only the 0, at once.
    state.setLastStatus(-1);
    im.onConnectionStatusChanged(-1);
    base::Clock::advance(1.0);
    state.setLastStatus(0);
    im.onConnectionStatusChanged(0);
    EXPECT_EQ(posted, (std::vector<int>{0}));
    // 1.0 + 2.5 puts the clock 3.5 s after the -1, past its check at 3 s. That check finds 0 as
    // the last status and posts nothing.
    base::Clock::advance(2.5);
    EXPECT_EQ(posted, (std::vector<int>{0}));

    // 11 still current at 3 s: posted then, not before.
    state.setLastStatus(11);
    im.onConnectionStatusChanged(11);
    // 2.9 s is just short of the delay and the further 0.2 s makes 3.1 s, so the two steps bracket
    // the moment at which 11 is posted.
    base::Clock::advance(2.9);
    EXPECT_EQ(posted, (std::vector<int>{0}));
    base::Clock::advance(0.2);
    EXPECT_EQ(posted, (std::vector<int>{0, 11}));
    // The app's delegate heard each at once, the delayed half never.
    EXPECT_EQ(heard->statuses, (std::vector<int>{-1, 0, 11}));
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(VXIMTest, QuietHoursCompareTimesOfDayAcrossMidnightWithBothEndsIncluded) {
    // Gives seconds since midnight, the unit of now: at(21, 59) is 21 * 3600 + 59 * 60 = 79140.
    auto at = [](int h, int m) { return h * 3600 + m * 60; };
    // Mixes units as isQuietTime does: span is in minutes, now in seconds. 22:00 plus 600 minutes
    // ends at 08:00 the next day, so 01:00 and 08:00 are quiet and 08:01 is not. 09:00 plus 60
    // minutes stays within one day and ends at 10:00. The last rows use 23:00, which a 22:00 start
    // would cover, to show that an absent or unreadable start means no quiet time.
    struct Case {
        std::optional<std::string> start;
        int span;
        int now;
        bool quiet;
    } cases[] = {
        {"22:00:00", 600, at(21, 59), false}, {"22:00:00", 600, at(22, 0), true},
        {"22:00:00", 600, at(23, 30), true},  {"22:00:00", 600, at(1, 0), true},
        {"22:00:00", 600, at(8, 0), true},    {"22:00:00", 600, at(8, 1), false},
        {"09:00:00", 60, at(9, 30), true},    {"09:00:00", 60, at(10, 1), false},
        {std::nullopt, 600, at(23, 0), false}, {"", 600, at(23, 0), false},
        {"not a time", 600, at(23, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VXIM::isQuietTime(c.start, c.span, c.now), c.quiet)
            << c.start.value_or("(none)") << " + " << c.span << " min at " << c.now / 3600 << ":" << c.now % 3600 / 60;
    }
}

// The start comes from the server: one that is no time reaches the log on one line, its
// control characters escaped, so it can neither steer the terminal nor forge a line.
TEST(VXIMTest, AQuietHoursStartThatIsNoTimeIsLoggedEscaped) {
    // Capturing surrounds just this one call, so the newline count below covers nothing but its
    // own output.
    testing::internal::CaptureStderr();
    const bool quiet = VXIM::isQuietTime("22:00\n\x1b[2Jmessaging kit: forged", 600, 23 * 3600);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(quiet);
    // The doubled backslashes look for the visible characters \n and \x1b inside quotes, not for
    // the control characters themselves.
    EXPECT_NE(log.find("\"22:00\\n\\x1b[2Jmessaging kit: forged\""), std::string::npos) << log;
    // The single newline allowed is the one that ends the log line; a raw one from the start
    // string would make it two.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

TEST(VXIMTest, SettingsKeepTheirLimitsAndTheSoundSwitchSurvivesARestart) {
    auto& im = VXIM::sharedVXIM();
    EXPECT_EQ(im.maxVoiceDuration(), 60u);
    // Out-of-range values are ignored, not clamped: clamping 4 would have left 5, the lowest
    // accepted value, instead of 60.
    for (unsigned ignored : {4u, 61u}) im.setMaxVoiceDuration(ignored);
    EXPECT_EQ(im.maxVoiceDuration(), 60u);
    im.setMaxVoiceDuration(5);
    EXPECT_EQ(im.maxVoiceDuration(), 5u);
    EXPECT_EQ(im.globalConversationPortraitSize(), (ui::Size{46, 46}));
    im.setGlobalConversationPortraitSize({40, 30});
    // The conversation portrait has a minimum height, so 30 is raised to 36 while the width of 40
    // stays. The message portrait below takes the same size unchanged.
    EXPECT_EQ(im.globalConversationPortraitSize(), (ui::Size{40, 36}));
    im.setGlobalMessagePortraitSize({40, 30});
    EXPECT_EQ(im.globalMessagePortraitSize(), (ui::Size{40, 30}));

    EXPECT_FALSE(im.disableMessageAlertSound());
    im.setDisableMessageAlertSound(true);
    base::resetForTests();  // a restart
    // The shared object is looked up anew after each reset, so the check does not depend on im
    // still referring to a live instance.
    EXPECT_TRUE(VXIM::sharedVXIM().disableMessageAlertSound());
    // Writing false and restarting again proves that switching the sound back on is stored too,
    // and leaves the stored setting as it was found.
    VXIM::sharedVXIM().setDisableMessageAlertSound(false);
    base::resetForTests();
    EXPECT_FALSE(VXIM::sharedVXIM().disableMessageAlertSound());
}

TEST(VXIMTest, RefreshesFillTheCachesAndNameTheIdOnceTheCacheHoldsIt) {
    auto& im = VXIM::sharedVXIM();
    std::vector<std::string> heard;
    int owner = 0;
    auto& center = base::NotificationCenter::defaultCenter();
    // Builds an observer that writes one line per notification, such as "member userId=238514
    // groupId=800001". The ids come in the fixed order of the key list, and a key without a value
    // adds nothing. The returned lambda outlives this call, so it copies kind and refers only to
    // heard.
    auto note = [&](const char* kind) {
        return [&heard, kind](const base::Notification& n) {
            std::string line = kind;
            for (const char* key : {"userId", "groupId"}) {
                if (auto id = n.value<std::string>(key); !id.empty()) line += std::string(" ") + key + "=" + id;
            }
            heard.push_back(line);
        };
    };
    // Looking into the cache from inside the handler checks the order of the two steps: if the
    // post came before the insert, the fetch would return null here.
    center.addObserver(&owner, kVXKitUserInfoRefreshedNotification, [&, n = note("user")](const base::Notification& x) {
        // The cache already holds what the notification names.
        EXPECT_NE(VXUserInfoCache::sharedCache().fetchUserInfo(x.value<std::string>("userId")), nullptr);
        n(x);
    });
    center.addObserver(&owner, kVXKitGroupUserInfoRefreshedNotification, note("member"));
    center.addObserver(&owner, kVXKitGroupInfoRefreshedNotification, [&, n = note("group")](const base::Notification& x) {
        EXPECT_NE(VXGroupCache::shareInstace().getGroupByGroupId(x.value<std::string>("groupId")), nullptr);
        n(x);
    });

    im.refreshUserInfoCache(std::make_shared<VXUserInfo>("561207", "王经理", std::nullopt), "561207");
    im.refreshGroupUserInfoCache(std::make_shared<VXUserInfo>("238514", "林设计", std::nullopt), "238514", "800001");
    im.refreshGroupInfoCache(std::make_shared<VXGroup>(VXGroup::initWithGroupId("800001", "金辉设计群", {})), "800001");
    im.refreshUserInfoCache(nullptr, "1");  // nothing to cache, nothing said
    im.refreshGroupInfoCache(nullptr, "2");
    // Many at once: each named in order, skipping the empty ones, the cache holding each when named.
    im.refreshUserInfoCaches({{std::make_shared<VXUserInfo>("238601", "王婷", std::nullopt), "238601"},
                              {nullptr, "3"},
                              {std::make_shared<VXUserInfo>("238602", "李志强", std::nullopt), ""},
                              {std::make_shared<VXUserInfo>("238603", "张雅琪", std::nullopt), "238603"}});
    // An empty batch must post nothing; any post would add a line to heard.
    im.refreshUserInfoCaches({});
    // The batch of four adds just two lines: the entry with a null info and the one with an empty
    // id are both passed over.
    EXPECT_EQ(heard, (std::vector<std::string>{"user userId=561207", "member userId=238514 groupId=800001",
                                               "group groupId=800001", "user userId=238601",
                                               "user userId=238603"}));
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchUserInfo("238603")->name(), "张雅琪");
    // Member info is looked up by user and group together, separately from the plain user entries.
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchGroupUserInfo("238514", "800001")->name(), "林设计");

    im.clearUserInfoCache();
    im.clearGroupInfoCache();
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchUserInfo("561207"), nullptr);
    EXPECT_EQ(VXGroupCache::shareInstace().getGroupByGroupId("800001"), nullptr);
    center.removeObserver(&owner);
}

TEST(VXIMTest, SenderInfoInsideAContentIsCachedOnlyForItsOwnSender) {
    auto& im = VXIM::sharedVXIM();
    auto& cache = VXUserInfoCache::sharedCache();
    im.refreshUserInfoCache(std::make_shared<VXUserInfo>("238514", "林小姐", std::nullopt), "238514");

    // The sender id is passed to the constructor and also set as senderUserId, while infoId says
    // whom the embedded user info describes. Varying the two independently gives a matching or a
    // mismatched message.
    auto received = [](const std::string& sender, const std::string& infoId, const std::string& name) {
        auto content = std::make_shared<VXTextMessage>();
        content->setSenderUserInfo(std::make_shared<VXUserInfo>(infoId, name, std::nullopt));
        auto message = std::make_shared<VXMessage>(VXConversationTypePrivate, sender, VXMessageDirectionReceive, 7,
                                                   content);
        message->senderUserId = sender;
        return message;
    };
    // 561207 claims to speak for 238514: her entry stays.
    im.onReceived(received("561207", "238514", "冒名者"), 0);
    EXPECT_EQ(cache.fetchUserInfo("238514")->name(), "林小姐");
    // The mismatched info is dropped altogether; it is not filed under the real sender either.
    EXPECT_EQ(cache.fetchUserInfo("561207"), nullptr);
    // Its own info is taken.
    im.onReceived(received("561207", "561207", "王经理"), 0);
    // A null entry ends the test here instead of crashing on the name lookup below.
    ASSERT_NE(cache.fetchUserInfo("561207"), nullptr);
    EXPECT_EQ(cache.fetchUserInfo("561207")->name(), "王经理");
}

TEST(VXIMTest, KitScreensFillTheMainScreen) {
    auto screen = std::make_shared<VXBaseViewController>();
    // No frame is set by the test, so the size comes from the controller's own view.
    EXPECT_EQ(screen->view()->frame(), ui::Screen::main().bounds());
}

TEST(VXIMTest, MessagesReachTheDelegateOnTheReceivingThread) {
    auto& im = VXIM::sharedVXIM();
    auto messages = std::make_shared<MessageRecorder>();
    im.setReceiveMessageDelegate(messages);
    // Incremented in the observer, which runs on whichever thread posts, hence the atomic.
    std::atomic<int> dispatched{0};
    int owner = 0;
    base::NotificationCenter::defaultCenter().addObserver(&owner, "VXKitDispatchMessageNotification",
                                                          [&](const base::Notification&) { ++dispatched; });
    std::thread::id receiving;
    std::thread receiver([&] {
        receiving = std::this_thread::get_id();
        // Counts down as a backlog would, 2, 1, 0. The null message still reaches both the
        // delegate and the notification.
        for (int left = 2; left >= 0; --left) im.onReceived(nullptr, left);
    });
    // Joining makes the writes to receiving and to the recorder visible here. The main run loop is
    // not run, so the three notifications must have been delivered from within onReceived.
    receiver.join();
    EXPECT_EQ(messages->lefts, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(messages->threadId, receiving);
    EXPECT_EQ(dispatched.load(), 3);
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

}  // namespace
