// The app's chat info provider against the demo backend and the messaging service on loopback:
// connecting the signed-in account through the kit, and the user and group look-ups that fill
// its caches and the kit's.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/GroupConversationViewController.h"
#include "Classes/Messaging/KQChatMsgCountModel.h"
#include "im/kit/core/VXConversationModel.h"
#include "platform/ui/NavigationController.h"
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

// After the connect: the groups are synchronised, then listed whatever the sync answered; a sync
// that never answers lists nothing.
TEST_F(ChatDataSourceTest, TheGroupReloadSyncsThenListsUnlessTheSyncFailed) {
    enum class Sync { AfterTheConnect, Refused, Failed };
    signInAsSeeker();
    for (Sync sync : {Sync::AfterTheConnect, Sync::Refused, Sync::Failed}) {
        SCOPED_TRACE(static_cast<int>(sync));
        answerAsDemo();
        backend->clearRequests();
        if (sync == Sync::Refused) refuse("VexaroContacts", "SyncVexaroChatGroup", "同步失败");
        if (sync == Sync::Failed) failToAnswer("VexaroContacts", "SyncVexaroChatGroup");
        if (sync == Sync::AfterTheConnect)
            provider().connectWithAccount(account(kSeekerId, "token-238514"));
        else
            provider().getAllGroupData();
        ASSERT_TRUE(waitForRequest("SyncVexaroChatGroup"));
        ASSERT_TRUE(allAnswersLanded());
        if (sync == Sync::Failed) {
            EXPECT_EQ(requestCount("GetMyChatGroup"), 0u);
            continue;
        }
        ASSERT_TRUE(waitForRequest("GetMyChatGroup"));
        ASSERT_TRUE(allAnswersLanded());
        const auto listed = backend->lastRequest("GetMyChatGroup");
        EXPECT_EQ(headerNames(*listed), (std::vector<std::string>{"userId", "userPwd", "operateType", "createDateTime",
                                                                  "pageIndex", "pageSize"}));
        EXPECT_EQ(listed->valueOr("pageSize"), "10000");
        EXPECT_EQ(provider().cachedGroup("800002")->Purview, "100");
        EXPECT_NE(VXGroupCache::shareInstace().getGroupByGroupId("800001"), nullptr);
        if (sync != Sync::AfterTheConnect) continue;
        // Then the friends, asked as one page with an empty name.
        ASSERT_TRUE(waitForRequest("GetMyGoodFriend"));
        ASSERT_TRUE(allAnswersLanded());
        const auto friends = backend->lastRequest("GetMyGoodFriend");
        EXPECT_EQ(headerNames(*friends), (std::vector<std::string>{"userId", "userPwd", "name", "operateType",
                                                                   "createDateTime", "pageIndex", "pageSize"}));
        EXPECT_EQ(provider().cachedUser("238601")->FriendName, "王婷");
    }
}

TEST_F(ChatDataSourceTest, TheCustomerServiceAndOneselfAreCachedEvenWhenTheFriendsFail) {
    failToAnswer("VexaroContacts", "GetMyGoodFriend");
    signInAsSeeker();
    provider().connectWithAccount(account(kSeekerId, "token-238514"));
    ASSERT_TRUE(waitForRequest("GetMyGoodFriend"));
    ASSERT_TRUE(allAnswersLanded());
    for (const char* id : {ChatDataSource::kCustomerServiceId, ChatDataSource::kAppCustomerServiceId}) {
        SCOPED_TRACE(id);
        const auto service = provider().cachedUser(id);
        ASSERT_TRUE(service);
        EXPECT_EQ(service->FriendName, "桥小宝");
        const std::string portrait = service->FriendHeadPath.value_or("");
        ASSERT_EQ(portrait.rfind("file:///", 0), 0u) << portrait;
        EXPECT_TRUE(std::filesystem::exists(portrait.substr(7))) << portrait;
        EXPECT_TRUE(kitCacheHoldsUser(id));
    }
    ASSERT_TRUE(provider().cachedUser(kSeekerId));
    EXPECT_TRUE(kitCacheHoldsUser(kSeekerId));
    EXPECT_FALSE(provider().cachedUser("238601"));
}

TEST_F(ChatDataSourceTest, AFriendRowOfOnesOwnIdReplacesTheAccountsEntry) {
    backend->handle("VexaroContacts", "GetMyGoodFriend", [](const sandbox::BackendRequest&) {
        return sandbox::envelope("1", "",
                                 nlohmann::json::array({{{"FriendId", "238514"}, {"FriendName", "好友列表里的我"}},
                                                        {{"FriendId", ChatDataSource::kCustomerServiceId},
                                                         {"FriendName", "客服小桥"}}}));
    });
    signInAsSeeker();
    provider().connectWithAccount(account(kSeekerId, "token-238514"));
    ASSERT_TRUE(waitFor([] {
        const auto self = ChatDataSource::shareInstance().cachedUser(kSeekerId);
        return self && self->FriendName == "好友列表里的我";
    }));
    EXPECT_EQ(provider().cachedUser(ChatDataSource::kCustomerServiceId)->FriendName, "客服小桥");
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchUserInfo(kSeekerId)->name(), "好友列表里的我");
}

// A's owner rights used to stand for B until B's own reload succeeded.
TEST_F(ChatDataSourceTest, AnotherUsersConnectEmptiesTheCachesTheSameUserKeepsThem) {
    signInAsSeeker();
    provider().connectWithAccount(account(kSeekerId, "token-238514"));
    ASSERT_TRUE(waitFor([] {
        const auto group = ChatDataSource::shareInstance().cachedGroup("800002");
        return group && group->Purview == "100";
    }));
    ASSERT_TRUE(allAnswersLanded());
    const struct {
        const char* userId;
        bool keeps;
    } cases[] = {{kSeekerId, true}, {kCompanyId, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        refuse("VexaroContacts", "GetMyChatGroup", "请稍后再试");
        const auto lists = requestCount("GetMyChatGroup");
        signIn(c.userId, c.userId == std::string(kSeekerId) ? "0" : "1");
        // The kit is connected already (a second connect changes nothing there); the provider
        // takes the account and the group reload runs as after a connect.
        provider().connectWithAccount(account(c.userId, std::string("token-") + c.userId));
        provider().getAllGroupData();
        ASSERT_TRUE(waitForRequest("GetMyChatGroup", lists + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(provider().cachedGroup("800002").has_value(), c.keeps);

        // The group's row opens its conversation with the rights the cache gives, none for B.
        auto list = show(std::make_shared<ConversationListViewController>());
        auto row = std::make_shared<VXConversationModel>();
        row->conversationType = 3;
        row->targetId = "800002";
        row->conversationTitle = "翡翠鉴赏小组";
        list->onSelectedTableRow(0, row, ui::IndexPath{});
        driver.settle();
        auto opened = std::dynamic_pointer_cast<GroupConversationViewController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->purview(), c.keeps ? std::optional<std::string>("100") : std::nullopt);
        answerAsDemo();
    }
}

// The look-ups skipped the check the reloads make: an answer asked for by the previous account
// landed in the next one's caches.
TEST_F(ChatDataSourceTest, ALookUpAnsweredAfterAnotherUserConnectedLeavesTheCachesAlone) {
    // Neither the seeker's nor the company's: only a look-up brings them.
    constexpr const char* kStranger = "880101";
    constexpr const char* kOtherGroup = "800102";
    signInAsSeeker();
    provider().connectWithAccount(account(kSeekerId, "token-238514"));
    // The reloads after the connect are in.
    ASSERT_TRUE(waitFor([] {
        return provider().cachedGroup("800002").has_value() && provider().cachedUser("238602").has_value();
    }));
    ASSERT_TRUE(allAnswersLanded());
    backend->holdAnswers([](const sandbox::BackendRequest& r) {
        return r.action == "GetSingleUserInfo" || r.action == "GetChatGroupInfo";
    });
    EXPECT_EQ(*lookUpUser(kStranger), nullptr);
    provider().getGroupInfoWithGroupId(kOtherGroup, [](std::shared_ptr<VXGroup>) {});
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 2; }));

    // The seeker signs out and the company signs in before the answers come.
    signIn(kCompanyId, "1");
    provider().connectWithAccount(account(kCompanyId, std::string("token-") + kCompanyId));
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(provider().cachedUser(kStranger));
    EXPECT_FALSE(provider().cachedGroup(kOtherGroup));
    EXPECT_EQ(VXUserInfoCache::sharedCache().fetchUserInfo(kStranger), nullptr);
    EXPECT_EQ(VXGroupCache::shareInstace().getGroupByGroupId(kOtherGroup), nullptr);

    // The company's own look-up lands.
    EXPECT_EQ(*lookUpUser(kStranger), nullptr);
    EXPECT_TRUE(kitCacheHoldsUser(kStranger));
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

// The counts read as the platform reads text as a number: no pending request unless a positive
// number leads.
TEST(ChatModelsTest, RequestCountsReadTheirLeadingNumber) {
    const struct {
        std::optional<std::string> text;
        long count;
    } cases[] = {{"0", 0}, {std::nullopt, 0}, {"无", 0}, {"", 0}, {"3", 3}, {" 12条", 12}, {"-2", -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        EXPECT_EQ(KQChatMsgCountModel::countOf(c.text), c.count);
    }
    const auto mapped = base::recordFromJson<KQChatMsgCountModel>(
        nlohmann::json{{"AddFriendCount", 2}, {"JoinGroupCount", "1"}, {"MsgCount", "3"}});
    EXPECT_EQ(mapped.AddFriendCount, "2");
    EXPECT_EQ(KQChatMsgCountModel::countOf(mapped.MsgCount), 3);
}

}  // namespace
}  // namespace kqx::testing
