// The app's chat info provider against the demo backend and the messaging service on loopback:
// connecting the signed-in account through the kit, and the user and group look-ups that fill
// its caches and the kit's.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "im/client/VXConnectionStatus.h"
#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/RecordMapper.h"
#include "sandbox/BackendText.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {
namespace {

class ChatDataSourceTest : public AccountScreensTest {
  protected:
    static ChatDataSource& provider() { return ChatDataSource::shareInstance(); }

    static KQAccount account(const std::string& userId, const std::string& token) {
        KQAccount made;
        made.UserId = userId;
        made.UserType = "0";
        made.Token = token;
        return made;
    }

    // The look-up's answer as the completion gave it; the completion must run at once.
    static std::optional<std::shared_ptr<VXUserInfo>> lookUpUser(const std::string& userId) {
        std::optional<std::shared_ptr<VXUserInfo>> answered;
        provider().getUserInfoWithUserId(userId, [&](std::shared_ptr<VXUserInfo> info) { answered = info; });
        return answered;
    }

    size_t alertsShowing() { return driver.findAllByClassName("AlertView", true).size(); }

    // Runs the main loop until the provider has cached the id, which it hands the kit's cache
    // at once; then the kit's cache has it (a read sees the inserts queued before it).
    bool kitCacheHoldsUser(const std::string& userId) {
        return waitFor([&] { return provider().cachedUser(userId).has_value(); }) &&
               VXUserInfoCache::sharedCache().fetchUserInfo(userId) != nullptr;
    }
};

TEST_F(ChatDataSourceTest, TheDemoSeekerConnectsThroughTheKitWithoutAnAlert) {
    signInAsSeeker();
    // As the app's start-up installs it: the foundation's logins connect through it.
    KQChatService::install(ChatDataSource::sharedPointer());
    KQChatService::connect(account(kSeekerId, "token-238514"));
    ASSERT_TRUE(waitFor([] { return messagingConnectionStatus() == VXConnectionStatusConnected; }));
    EXPECT_EQ(provider().pendingAccount()->UserId, kSeekerId);
    driver.settle();
    EXPECT_EQ(alertsShowing(), 0u);
}

TEST_F(ChatDataSourceTest, ARefusedTokenAlertsOnceOnTheMainQueue) {
    signInAsSeeker();
    provider().connectWithAccount(account(kSeekerId, "token-nobody-issued"));
    ASSERT_TRUE(waitForAlert(ChatDataSource::kConnectFailedMessage));
    // Whatever else the kit reports about this connect, one alert stands.
    driver.settle(3);
    EXPECT_EQ(alertsShowing(), 1u);
    EXPECT_NE(driver.findByText(ChatDataSource::kConnectFailedTitle), nullptr);
    ASSERT_TRUE(driver.tapText(ChatDataSource::kConnectFailedButton));
    driver.settle(1);
    EXPECT_EQ(alertsShowing(), 0u);
}

TEST_F(ChatDataSourceTest, AVisitorIsNeverConnected) {
    signInAsVisitor();
    auto visitor = KQAccount::personalVisitorAccount();
    visitor.Token = "token-238514";
    provider().connectWithAccount(visitor);
    driver.settle(2);
    EXPECT_FALSE(provider().pendingAccount());
    EXPECT_NE(messagingConnectionStatus(), VXConnectionStatusConnected);
    EXPECT_EQ(alertsShowing(), 0u);
}

TEST_F(ChatDataSourceTest, AMissAnswersNothingFetchesOnceAndThenTheKitHasTheName) {
    signInAsSeeker();
    const auto first = lookUpUser(kCompanyId);
    ASSERT_TRUE(first.has_value()) << "the completion runs at once";
    EXPECT_EQ(*first, nullptr);
    ASSERT_TRUE(waitForRequest("GetSingleUserInfo"));
    ASSERT_TRUE(kitCacheHoldsUser(kCompanyId));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("GetSingleUserInfo"), 1u);
    const auto request = backend->requests();
    const auto& sent = *std::find_if(request.begin(), request.end(),
                                     [](const auto& r) { return r.action == "GetSingleUserInfo"; });
    EXPECT_EQ(sent.valueOr("clientUserId"), kCompanyId);
    EXPECT_EQ(sent.userId, kSeekerId);

    auto cached = VXUserInfoCache::sharedCache().fetchUserInfo(kCompanyId);
    EXPECT_EQ(cached->name(), "demo 561207");
    ASSERT_TRUE(cached->portraitUri().has_value());

    // The next look-up is answered from the provider's cache, without a request.
    const auto second = lookUpUser(kCompanyId);
    ASSERT_TRUE(second.has_value() && *second);
    EXPECT_EQ((*second)->name(), "demo 561207");
    EXPECT_EQ((*second)->portraitUri(), cached->portraitUri());
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("GetSingleUserInfo"), 1u);
}

TEST_F(ChatDataSourceTest, TwoMissesSendTwoRequestsAndARefusalAddsNothing) {
    signInAsSeeker();
    refuse("VexaroContacts", "GetSingleUserInfo", "该用户不存在");
    EXPECT_EQ(*lookUpUser(kCompanyId), nullptr);
    EXPECT_EQ(*lookUpUser(kCompanyId), nullptr);
    ASSERT_TRUE(waitForRequest("GetSingleUserInfo", 2));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(provider().cachedUser(kCompanyId));
    // Still a miss: the next look-up fetches again, and now the answer lands.
    answerAsDemo();
    EXPECT_EQ(*lookUpUser(kCompanyId), nullptr);
    ASSERT_TRUE(waitForRequest("GetSingleUserInfo", 3));
    EXPECT_TRUE(kitCacheHoldsUser(kCompanyId));
}

TEST_F(ChatDataSourceTest, AGroupMissFillsBothGroupCaches) {
    signInAsSeeker();
    std::optional<std::shared_ptr<VXGroup>> answered;
    provider().getGroupInfoWithGroupId("800001", [&](std::shared_ptr<VXGroup> group) { answered = group; });
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, nullptr);
    ASSERT_TRUE(waitFor([] { return VXGroupCache::shareInstace().getGroupByGroupId("800001") != nullptr; }));
    auto group = VXGroupCache::shareInstace().getGroupByGroupId("800001");
    EXPECT_EQ(group->groupName, "珠宝设计交流群");
    const auto model = provider().cachedGroup("800001");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->ItemCount, "3");
    EXPECT_EQ(model->Purview, "0");
}

TEST_F(ChatDataSourceTest, TheSignedInUserIsCachedAsTheStoredAccountDescribesIt) {
    signInAsSeeker();
    provider().updateSelfUserModelWithAccount(*KQAccountTool::account());
    const auto self = provider().cachedUser(kSeekerId);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->FriendName, KQAccountTool::account()->LoginName);
    EXPECT_TRUE(kitCacheHoldsUser(kSeekerId));
}

// The records turn into the kit's as they are, absent fields absent; the group's other fields
// stay in the app.
TEST(ChatModelsTest, RecordsTurnIntoTheKitsRecords) {
    const auto group = base::recordFromJson<GroupModel>(
        nlohmann::json{{"GroupId", "800001"}, {"GroupName", "群"}, {"ItemCount", 3}, {"Unknown", "x"}});
    EXPECT_EQ(group.ItemCount, "3");
    EXPECT_EQ(group.VXGroup(), VXGroup::initWithGroupId("800001", "群", std::nullopt));

    const auto user = base::recordFromJson<UserModel>(nlohmann::json{{"FriendId", "1"}, {"FriendHeadPath", "p"}});
    const auto info = user.VXUserInfo();
    EXPECT_EQ(info.userId(), "1");
    EXPECT_FALSE(info.storedName().has_value());
    EXPECT_EQ(info.portraitUri(), "p");
}

}  // namespace
}  // namespace kqx::testing
