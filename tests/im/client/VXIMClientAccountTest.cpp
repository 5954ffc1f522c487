// The facade's account services against the sandbox's account service on loopback: blacklist,
// notification settings and quiet hours, public services, the user's profile and data.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMInternalClient.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/client/VXPublicServiceMenuItem.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserData.h"
#include "im/client/VXUserInfo.h"
#include "im/engine/EntryPointsAccounts.h"
#include "platform/base/Reset.h"
#include "sandbox/AccountService.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/im/client/OperationHandlersTesting.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

// Records a number as text, so that values and errors can share one Told and a test compares a
// single string: 101 becomes "ok 101".
std::function<void(int)> valueInto(const std::shared_ptr<Told>& told) {
    return [told](int value) { told->add("ok " + std::to_string(value)); };
}
// Joins the ids with commas in the order found. An empty result therefore reads "ok " with its
// trailing blank, which the search test relies on when it appends an empty expected text. A
// profile without an id shows as a question mark.
std::function<void(const VXIMClient::PublicServiceList&)> servicesInto(const std::shared_ptr<Told>& told) {
    return [told](const VXIMClient::PublicServiceList& found) {
        std::string ids;
        for (const auto& profile : found) ids += (ids.empty() ? "" : ",") + profile->publicServiceId.value_or("?");
        told->add("ok " + ids);
    };
}

class AccountTest : public SignedInClientTest {
  protected:
    void InstallServices() override {
        accounts_.addDemoData();
        // Written after the demo data, so the profile test can rely on exactly this name and
        // portrait for the peer.
        accounts_.setUser(kPeer, {"王经理", "http://portraits.example/561207.png"});
        accounts_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked here before signing in on a fixture that is not ready.
        if (!HasFatalFailure()) signIn();
    }

    // Waits for the first answer and returns it, or "nothing" if none comes in time. The size
    // check catches a second answer that is already there, but not one that arrives later; where
    // that matters the caller has to count again after a barrier, as userData does. Use it on a
    // Told that expects exactly one answer so far.
    static std::string one(const std::shared_ptr<Told>& told) {
        if (!told->waitForCount(1)) return "nothing";
        const auto all = told->all();
        EXPECT_EQ(all.size(), 1u) << all.back();
        return all.front();
    }

    // Stores the text as the user's data on the server, as it is.
    void storeUserDataText(const std::string& text) {
        auto told = std::make_shared<Told>();
        // Goes through the engine's entry point because syncUserData takes a VXUserData, which
        // could not carry text that is no valid object.
        Vexaro::SetUserData(text.c_str(), new VXSetUserDataListener(okInto(told), errorInto(told)));
        ASSERT_EQ(one(told), "ok");
    }

    // Fetches the user's data and folds the outcome into one text: "ok" and the encoded data, "ok
    // none" for a success without data, or the error with its code.
    std::string userData() {
        auto told = std::make_shared<Told>();
        client().getUserData(
            [told](const std::shared_ptr<VXUserData>& data) {
                told->add(data ? "ok " + data->encode() : "ok none");
            },
            errorInto(told));
        const std::string answer = one(told);
        // After the barrier the count must still be 1, so a handler that runs twice, or both
        // handlers running for one request, is caught here.
        barrier();
        EXPECT_EQ(told->count(), 1u);
        return answer;
    }

    // The tests read this state directly, for example the blacklist, blocked pushes and followed
    // services, so a success told by the client is checked against what the server really holds.
    sandbox::AccountService accounts_;
};

TEST_F(AccountTest, TheBlacklistRoundTrip) {
    auto listed = std::make_shared<Told>();
    // Writes to listed on every use, whichever Told receives the errors. That is why the second
    // request below is awaited as the second entry of listed, while only its errors would go to
    // again. An absent list is recorded as "none" to tell it from a present but empty one, which
    // would give empty text.
    auto listInto = [listed](const std::optional<std::vector<std::string>>& ids) {
        if (!ids) {
            listed->add("none");
            return;
        }
        std::string joined;
        for (const auto& id : *ids) joined += (joined.empty() ? "" : ",") + id;
        listed->add(joined);
    };
    client().getBlacklist(listInto, errorInto(listed));
    // With nobody blocked yet the list is absent, not empty.
    EXPECT_EQ(one(listed), "none");

    auto added = std::make_shared<Told>();
    client().addToBlacklist(kPeer, okInto(added), errorInto(added));
    EXPECT_EQ(one(added), "ok");
    EXPECT_EQ(accounts_.blacklistOf(kUser), std::vector<std::string>{kPeer});
    auto status = std::make_shared<Told>();
    client().getBlacklistStatus(kPeer, valueInto(status), errorInto(status));
    // 101 is the answer while the peer is on the list; the same question gives 0 once the peer has
    // been removed.
    EXPECT_EQ(one(status), "ok 101");
    auto again = std::make_shared<Told>();
    client().getBlacklist(listInto, errorInto(again));
    ASSERT_TRUE(listed->waitForCount(2));
    EXPECT_EQ(listed->all().back(), kPeer);

    auto removed = std::make_shared<Told>();
    client().removeFromBlacklist(kPeer, okInto(removed), errorInto(removed));
    EXPECT_EQ(one(removed), "ok");
    auto after = std::make_shared<Told>();
    client().getBlacklistStatus(kPeer, valueInto(after), errorInto(after));
    EXPECT_EQ(one(after), "ok 0");

    // An empty user id is dropped by all three calls and neither handler runs. One shared Told is
    // enough because the expected count is 0, and the barrier comes first so that a late answer
    // would still be counted.
    auto refused = std::make_shared<Told>();
    client().addToBlacklist("", okInto(refused), errorInto(refused));
    client().removeFromBlacklist("", okInto(refused), errorInto(refused));
    client().getBlacklistStatus("", valueInto(refused), errorInto(refused));
    barrier();
    EXPECT_EQ(refused->count(), 0u);
}

TEST_F(AccountTest, AStoredNotificationStatusIsAnsweredAtOnceWithoutARequest) {
    auto set = std::make_shared<Told>();
    // The flag asks for blocking, while the answer is the resulting status, and the two run in
    // opposite directions: true gives 0 here and false gives 1 further down.
    client().setConversationNotificationStatus(VXConversationTypePrivate, kPeer, true, valueInto(set), errorInto(set));
    EXPECT_EQ(one(set), "ok 0");
    EXPECT_TRUE(accounts_.pushBlocked(kUser, false, kPeer));

    // Taken after the set call, so only queries caused by the reads count. The number has to stand
    // still through both stored reads and then rise by exactly one for the user with nothing
    // stored.
    const size_t queries = requests("qryPPush").size();
    auto stored = std::make_shared<Told>();
    client().getConversationNotificationStatus(VXConversationTypePrivate, kPeer, valueInto(stored),
                                               errorInto(stored));
    // On this thread, before the call returns.
    EXPECT_EQ(stored->all(), std::vector<std::string>{"ok 0"});

    auto unblocked = std::make_shared<Told>();
    client().setConversationNotificationStatus(VXConversationTypePrivate, kPeer, false, valueInto(unblocked),
                                               errorInto(unblocked));
    EXPECT_EQ(one(unblocked), "ok 1");
    auto storedAgain = std::make_shared<Told>();
    client().getConversationNotificationStatus(VXConversationTypePrivate, kPeer, valueInto(storedAgain),
                                               errorInto(storedAgain));
    EXPECT_EQ(storedAgain->all(), std::vector<std::string>{"ok 1"});
    // The stored reads have already answered, so a query sent behind them would go unnoticed if
    // the count were compared without this barrier.
    barrier();
    EXPECT_EQ(requests("qryPPush").size(), queries);

    // Nothing stored for a user never written to: the server is asked.
    auto asked = std::make_shared<Told>();
    client().getConversationNotificationStatus(VXConversationTypePrivate, "69135588", valueInto(asked),
                                               errorInto(asked));
    EXPECT_EQ(one(asked), "ok 1");
    EXPECT_EQ(requests("qryPPush").size(), queries + 1);
}

TEST_F(AccountTest, QuietHoursComeBackAsTheyWereSet) {
    // All answers go into one Told, and each call waits for the one before it, so the list
    // compared at the end also fixes their order.
    auto told = std::make_shared<Told>();
    auto hoursInto = [told](const std::optional<std::string>& start, int span) {
        told->add(start.value_or("none") + "/" + std::to_string(span));
    };
    // Spanning midnight: passed on unchanged, the kit judges the hours.
    client().setNotificationQuietHours("22:00:00", 600, okInto(told), errorInto(told));
    ASSERT_EQ(one(told), "ok");
    client().getNotificationQuietHours(hoursInto, errorInto(told));
    ASSERT_TRUE(told->waitForCount(2));
    // The calls with and without Conversation in their names act on the same setting: what is
    // removed or set through the one kind is what getNotificationQuietHours returns next. Removed
    // hours come back without a start and with a span of 0, told as "none/0".
    client().removeConversationNotificationQuietHours(okInto(told), errorInto(told));
    ASSERT_TRUE(told->waitForCount(3));
    client().getNotificationQuietHours(hoursInto, errorInto(told));
    ASSERT_TRUE(told->waitForCount(4));
    client().setConversationNotificationQuietHours("08:30:00", 1439, okInto(told), errorInto(told));
    ASSERT_TRUE(told->waitForCount(5));
    client().getNotificationQuietHours(hoursInto, errorInto(told));
    ASSERT_TRUE(told->waitForCount(6));
    EXPECT_EQ(told->all(),
              (std::vector<std::string>{"ok", "22:00:00/600", "ok", "none/0", "ok", "08:30:00/1439"}));
}

TEST_F(AccountTest, PublicServiceSearchesAskForTheKindOfTheType) {
    // Account type and search type together decide the code that is sent, and the same word finds
    // different things. With type 7, search type 0 sends 9 and finds nothing, while search type 1
    // sends 33 and finds kqx-news.
    struct Case {
        unsigned type;
        int searchType;
        int code;  // what the engine sends for the account kind and the search type
        std::string found;
    };
    // Kinds: 7 app public services only, 8 public services only, any other type all.
    const std::vector<Case> cases = {
        {7, 0, 9, ""}, {8, 0, 6, ""}, {1, 0, 15, ""}, {7, 1, 33, "kqx-news"}, {8, 1, 18, "kqx-jobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.searchType));
        auto told = std::make_shared<Told>();
        client().searchPublicServiceByType(c.type, c.searchType, "珠宝", servicesInto(told), errorInto(told));
        EXPECT_EQ(one(told), "ok " + c.found);
        vexaro::DownUserExtendOutput sent;
        // The answer has been awaited above, so the last recorded request is the one of this case
        // and not of the case before.
        ASSERT_TRUE(sent.ParseFromString(requests("schMp").back().payload));
        EXPECT_EQ(sent.nothing(), c.code);
        EXPECT_EQ(sent.info(), "珠宝");
    }
    auto all = std::make_shared<Told>();
    // The search without an account type has to find services of both kinds. Each is looked for
    // separately, so their order in the answer does not matter.
    client().searchPublicService(1, "珠宝", servicesInto(all), errorInto(all));
    const std::string found = one(all);
    EXPECT_NE(found.find("kqx-news"), std::string::npos);
    EXPECT_NE(found.find("kqx-jobs"), std::string::npos);
}

TEST_F(AccountTest, StoredPublicServicesAndTheirProfiles) {
    // Not stored: null, and onError with 0 on this thread.
    EXPECT_EQ(client().getPublicServiceProfile(8, "no-such-service"), nullptr);
    // A plain vector captured by reference works only because these handlers run before the call
    // returns; an answer on another thread would need a Told.
    std::vector<std::string> heard;
    // This overload takes the id first and then the type, the reverse of the one that returns the
    // profile.
    client().getPublicServiceProfile(
        "no-such-service", 8, [&](const auto& profile) { heard.push_back(*profile->publicServiceId); },
        [&](int code) { heard.push_back("error " + std::to_string(code)); });
    EXPECT_EQ(heard, std::vector<std::string>{"error 0"});

    auto unfollowed = std::make_shared<Told>();
    client().unsubscribePublicService(7, "kqx-news", okInto(unfollowed), errorInto(unfollowed));
    EXPECT_EQ(one(unfollowed), "ok");
    // The server's own set is compared after each step: kqx-jobs alone after unfollowing, both
    // services after following again.
    EXPECT_EQ(accounts_.followedBy(kUser), std::set<std::string>{"kqx-jobs"});
    auto followed = std::make_shared<Told>();
    client().subscribePublicService(7, "kqx-news", okInto(followed), errorInto(followed));
    EXPECT_EQ(one(followed), "ok");
    EXPECT_EQ(accounts_.followedBy(kUser), (std::set<std::string>{"kqx-jobs", "kqx-news"}));
    // The reads below are answered from what is stored on the client's side, so the work started
    // by following has to be finished first.
    barrier();

    const auto profile = client().getPublicServiceProfile(7, "kqx-news");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->name, "珠宝行业资讯");
    EXPECT_EQ(profile->publicServiceType, 7u);
    EXPECT_EQ(profile->introduction, "每日推送黄金、钻石与翡翠的行情和行业动态");
    heard.clear();
    client().getPublicServiceProfile(
        "kqx-news", 7, [&](const auto& found) { heard.push_back(*found->publicServiceId); },
        [&](int code) { heard.push_back("error " + std::to_string(code)); });
    EXPECT_EQ(heard, std::vector<std::string>{"kqx-news"});

    const auto list = client().getPublicServiceList();
    ASSERT_TRUE(list.has_value());
    // Gathered by id because the list may hold other services too, in any order; only the presence
    // of kqx-news matters.
    std::set<std::string> ids;
    for (const auto& service : *list) ids.insert(service->publicServiceId.value_or(""));
    EXPECT_EQ(ids.count("kqx-news"), 1u);
}

TEST(PublicServiceMenuItems, AGroupWithoutChildrenHasAnEmptyList) {
    const auto items = VXIMInternalClient::sharedVXIMInternalClient().generatePublicServiceMenuItems(
        nlohmann::json::parse(R"([
            {"id": "m1", "name": "职位", "type": 0},
            {"id": "m2", "name": "资讯", "type": 0, "children": [{"id": "c1", "name": "金价", "type": 1, "url": "http://n/1"}]},
            {"id": "m3", "name": "联系", "type": 2}
        ])"));
    ASSERT_EQ(items.size(), 3u);
    // A group, type 0, without a children key gets a list that is present but empty, whereas an
    // item of another type has no list at all: compare m1 here with m3 at the end.
    EXPECT_EQ(items[0].subMenuItems, std::vector<VXPublicServiceMenuItem>{});
    ASSERT_TRUE(items[1].subMenuItems.has_value());
    ASSERT_EQ(items[1].subMenuItems->size(), 1u);
    EXPECT_EQ((*items[1].subMenuItems)[0].url, "http://n/1");
    // Type 1 in the JSON becomes a view item and type 2 a click item.
    EXPECT_EQ((*items[1].subMenuItems)[0].type, VXPublicServiceMenuItemView);
    EXPECT_EQ(items[2].type, VXPublicServiceMenuItemClick);
    EXPECT_FALSE(items[2].subMenuItems.has_value());
}

TEST_F(AccountTest, UserInfoAndUploadedDetails) {
    auto told = std::make_shared<Told>();
    client().getUserInfo(
        kPeer,
        [told](const std::shared_ptr<VXUserInfo>& user) {
            told->add(user->userId().value_or("") + " " + user->name() + " " + user->portraitUri().value_or(""));
        },
        errorInto(told));
    EXPECT_EQ(one(told), std::string(kPeer) + " 王经理 http://portraits.example/561207.png");

    auto tokens = std::make_shared<Told>();
    auto tokenInto = [tokens](const std::string& token) { tokens->add("token " + token); };
    auto failedInto = [tokens](int code, const std::string& text) {
        tokens->add("error " + std::to_string(code) + " '" + text + "'");
    };
    // The same key is uploaded twice, first through the public client and then through the
    // internal one. The first answer is awaited before the second upload starts, so the server
    // must end up with the second details.
    client().uploadUserInfoWithName("8kqx-jobs", R"({"name":"晓雨"})", tokenInto, failedInto);
    ASSERT_TRUE(tokens->waitForCount(1));
    VXIMInternalClient::sharedVXIMInternalClient().uploadUserInfoWithName("8kqx-jobs", R"({"name":"林晓雨"})",
                                                                          tokenInto, failedInto);
    ASSERT_TRUE(tokens->waitForCount(2));
    const auto answers = tokens->all();
    for (const auto& answer : answers) EXPECT_EQ(answer.rfind("token upu-", 0), 0u) << answer;
    // Each upload gets a token of its own, even for the same key.
    EXPECT_NE(answers[0], answers[1]);
    EXPECT_EQ(accounts_.uploadedDetailsOf(kUser),
              (sandbox::AccountService::UploadedDetails{"8kqx-jobs", R"({"name":"林晓雨"})"}));
    // The user keeps her name.
    EXPECT_EQ(accounts_.userInfo(kUser).value_or(sandbox::AccountService::UserInfo{}).name.find("晓雨"),
              std::string::npos);

    // A success without a token is no success.
    (new VXUploadUserInfoResultListener(tokenInto, failedInto))->OnComplete(0, "");
    // The failure handler receives the code unchanged, so it can be called with 0; a caller must
    // not read 0 there as success.
    EXPECT_EQ(tokens->all().back(), "error 0 ''");
}

TEST_F(AccountTest, UserDataRoundTrip) {
    // A user who has stored nothing gets a success with null data, not an error.
    EXPECT_EQ(userData(), "ok none");
    auto told = std::make_shared<Told>();
    // Null data is dropped and neither handler runs. told therefore stays empty and can serve the
    // next call, where one() expects a single entry.
    client().syncUserData(nullptr, okInto(told), errorInto(told));
    barrier();
    EXPECT_EQ(told->count(), 0u);

    auto data = std::make_shared<VXUserData>();
    data->accountInfo = VXAccountInfo{"xiaoyu", "晓雨", std::nullopt};
    data->extra = "珠宝设计";
    client().syncUserData(data, okInto(told), errorInto(told));
    EXPECT_EQ(one(told), "ok");
    // The server's text is compared with a fresh encode, so encode has to give the same text for
    // the same data each time.
    EXPECT_EQ(accounts_.userDataOf(kUser), data->encode());
    EXPECT_EQ(userData(), "ok " + data->encode());
}

// Fault pinned: text that did not decode called neither handler, and the caller waited for ever.
TEST_F(AccountTest, UserDataThatIsNoObjectIsReportedOnce) {
    struct Case {
        const char* text;
        std::string heard;
    };
    // Being valid JSON is not enough: an array and a string are refused with 30003 just like
    // broken text. An object is accepted even when empty, and its members are read leniently: the
    // number 5 becomes the text "5", and a personalInfo that is an array is left out.
    const std::vector<Case> cases = {
        {"x", "error 30003"},
        {"[1]", "error 30003"},
        {"\"text\"", "error 30003"},
        {"{}", "ok {}"},
        {R"({"extra": 5, "personalInfo": []})", "ok {\"extra\":\"5\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        storeUserDataText(c.text);
        EXPECT_EQ(userData(), c.heard);
    }
}

// The smallest source that can be installed; it answers at once with no details. It must not
// derive from the authorization interface, because the cast in the test below expects to find
// none.
class DetailsSource : public VXPublicServiceDataSource {
  public:
    void getCurrentUserDetailInfoWithCompletion(
        std::function<void(const std::shared_ptr<VXDetailUserInfo>&)> completion) override {
        completion(nullptr);
    }
};

TEST(PublicServiceDataSource, NoneUntilTheAppInstallsOne) {
    auto& internal = VXIMInternalClient::sharedVXIMInternalClient();
    EXPECT_EQ(internal.publicServiceDataSource(), nullptr);
    auto source = std::make_shared<DetailsSource>();
    internal.setPublicServiceDataSource(source);
    EXPECT_EQ(internal.publicServiceDataSource(), source);
    // Without the consent question: nobody is asked.
    EXPECT_EQ(dynamic_cast<VXPublicServiceAuthorizationDataSource*>(internal.publicServiceDataSource().get()),
              nullptr);
    // The internal client is shared by the whole process, so the source would outlive this test.
    // The reset removes it and at the same time shows that a reset forgets it.
    base::resetForTests();
    EXPECT_EQ(internal.publicServiceDataSource(), nullptr);
}

}  // namespace
}  // namespace clienttest
