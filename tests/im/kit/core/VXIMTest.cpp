#include "im/kit/core/VXIM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/NotificationCenter.h"

namespace {

struct StatusRecorder : VXIMConnectionStatusDelegate {
    void onVXIMConnectionStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

struct MessageRecorder : VXIMReceiveMessageDelegate {
    void onVXIMReceiveMessage(const std::shared_ptr<VXMessage>&, int left) override {
        lefts.push_back(left);
        threadId = std::this_thread::get_id();
    }
    std::vector<int> lefts;
    std::thread::id threadId;
};

struct Provider : VXIMUserInfoDataSource, VXIMGroupInfoDataSource {};

TEST(VXIMTest, KeepsWhatTheAppConfiguresAndInitialisesOnce) {
    auto& im = VXIM::sharedVXIM();
    EXPECT_EQ(&im, &VXIM::sharedVXIM());
    EXPECT_EQ(im.appKey(), "");
    EXPECT_EQ(im.globalConversationAvatarStyle(), 0);
    EXPECT_EQ(im.globalMessageAvatarStyle(), 0);

    im.initWithAppKey("k7tq2mzr9hvy4");
    im.initWithAppKey("k7tq2mzr9hvy4");  // only a warning
    EXPECT_EQ(im.appKey(), "k7tq2mzr9hvy4");
    im.initWithAppKey("otherkey");
    EXPECT_EQ(im.appKey(), "otherkey");

    im.setGlobalConversationAvatarStyle(1);
    im.setGlobalMessageAvatarStyle(1);
    EXPECT_EQ(im.globalConversationAvatarStyle(), 1);
    EXPECT_EQ(im.globalMessageAvatarStyle(), 1);

    im.logout();
    im.logout();
    EXPECT_EQ(im.logoutCount(), 2);
}

TEST(VXIMTest, HoldsDelegatesAndDataSourcesWeakly) {
    auto& im = VXIM::sharedVXIM();
    auto status = std::make_shared<StatusRecorder>();
    auto messages = std::make_shared<MessageRecorder>();
    auto provider = std::make_shared<Provider>();
    im.setConnectionStatusDelegate(status);
    im.setReceiveMessageDelegate(messages);
    im.setUserInfoDataSource(std::static_pointer_cast<VXIMUserInfoDataSource>(provider));
    im.setGroupInfoDataSource(std::static_pointer_cast<VXIMGroupInfoDataSource>(provider));
    EXPECT_EQ(im.connectionStatusDelegate(), status);
    EXPECT_EQ(im.receiveMessageDelegate(), messages);
    EXPECT_NE(im.userInfoDataSource(), nullptr);
    EXPECT_NE(im.groupInfoDataSource(), nullptr);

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
    int owner = 0;
    base::NotificationCenter::defaultCenter().addObserver(
        &owner, "VXKitDispatchConnectionStatusChangedNotification",
        [&](const base::Notification& n) {
            auto status = n.objectAs<int>();
            posted.push_back(status ? *status : -100);
        });

    for (int s : {0, -1, 6, 11, 1}) im.onConnectionStatusChanged(s);
    EXPECT_EQ(status->statuses, (std::vector<int>{0, -1, 6, 11, 1}));
    EXPECT_EQ(posted, (std::vector<int>{0, 6, 1}));
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

TEST(VXIMTest, MessagesReachTheDelegateOnTheReceivingThread) {
    auto& im = VXIM::sharedVXIM();
    auto messages = std::make_shared<MessageRecorder>();
    im.setReceiveMessageDelegate(messages);
    std::atomic<int> dispatched{0};
    int owner = 0;
    base::NotificationCenter::defaultCenter().addObserver(&owner, "VXKitDispatchMessageNotification",
                                                          [&](const base::Notification&) { ++dispatched; });
    std::thread::id receiving;
    std::thread receiver([&] {
        receiving = std::this_thread::get_id();
        for (int left = 2; left >= 0; --left) im.onReceived(nullptr, left);
    });
    receiver.join();
    EXPECT_EQ(messages->lefts, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(messages->threadId, receiving);
    EXPECT_EQ(dispatched.load(), 3);
    base::NotificationCenter::defaultCenter().removeObserver(&owner);
}

}  // namespace
