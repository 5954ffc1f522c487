/*
 * Calls the engine's account functions directly with recorders as listeners and checks what is
 * reported before a server could take part. The expected results follow a fixed order of checks:
 * bad arguments give 33003, a missing client gives 33001, and a client with no connection gives
 * 30001. The cases move through these stages by calling InitEngine, and the last one also
 * ConnectAndWait, partway through or not at all. Reports are read straight after the call, with no
 * waiting, so a late answer would count as missing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/UserRecord.h"
#include "tests/im/engine/AccountTestSupport.h"

namespace accounttest {
namespace {

using grouptest::AckRecorder;
using grouptest::CreateRecorder;
using messagingtest::MessagingTest;

// The entry points' own checks, before any connection.
class AccountEntryPointsTest : public MessagingTest {
  protected:
    // Every server entry point once with valid arguments: the code each listener got.
    std::vector<int> CallEveryOne() {
        // One recorder serves several calls where the listener type is the same: acks takes six of
        // the fifteen calls and biz three. They are locals, so a call that reported after this
        // method returned would write to a destroyed object; the callers therefore use it only
        // where the answer comes during the call.
        AckRecorder acks;
        BizRecorder biz;
        BlacklistRecorder blacklist;
        PushSettingRecorder hours;
        AccountRecorder search;
        UserInfoRecorder user;
        CreateRecorder data;
        TokenRecorder token;
        Vexaro::AddToBlacklist("1002", &acks);
        Vexaro::RemoveFromBlacklist("1002", &acks);
        Vexaro::GetBlacklistStatus("1002", &biz);
        Vexaro::GetBlacklist(&blacklist);
        Vexaro::SetConversationNotificationStatus("1002", 1, true, &biz);
        Vexaro::GetConversationNotificationStatus("1002", 1, &biz);
        Vexaro::SetNotificationQuietHours("22:00:00", 60, &acks);
        Vexaro::RemoveNotificationQuietHours(&acks);
        Vexaro::GetNotificationQuietHours(&hours);
        Vexaro::SubscribePublicService("kqx-news", 7, 1, &acks);
        Vexaro::SearchPublicService("kqx", 0, 0, &search);
        Vexaro::GetUserInfo("1002", &user);
        Vexaro::SetUserData("{}", &acks);
        Vexaro::GetUserData(&data);
        Vexaro::UploadUserInfo("name", "data", 1, &token);
        // The codes are gathered recorder by recorder, not in call order: the six from acks come
        // first, then the three from biz. Comparing with a vector of equal codes works, but a test
        // expecting different codes per call could not rely on the positions. A call that stayed
        // silent or reported twice would change the length from 15.
        std::vector<int> codes;
        for (messagingtest::Recorder* recorder : std::initializer_list<messagingtest::Recorder*>{
                 &acks, &biz, &blacklist, &hours, &search, &user, &data, &token})
            for (const Report& report : recorder->Reports()) codes.push_back(report.code);
        return codes;
    }
};

TEST_F(AccountEntryPointsTest, EveryServerCallWithoutAClientReports33001AtOnce) {
    EXPECT_EQ(CallEveryOne(), std::vector<int>(15, 33001));
    // The same upload with 0 as its third argument still gets the answer about the client, and
    // here the text is checked as well as the code.
    TokenRecorder token;
    Vexaro::UploadUserInfo("name", "data", 0, &token);
    EXPECT_EQ(token.Reports(), (std::vector<Report>{{33001, "client uninitialized"}}));
    // Without a connection the commands themselves answer 30001, still at once.
    InitEngine();
    EXPECT_EQ(CallEveryOne(), std::vector<int>(15, 30001));
}

TEST_F(AccountEntryPointsTest, MissingOrOutOfRangeArgumentsReport33003BeforeTheClient) {
    // Both recorders are passed to each case, so that calls with either listener type fit one
    // table; a case uses the one it needs and leaves the other unnamed.
    struct Case {
        const char* name;
        std::function<void(AckRecorder&, BizRecorder&)> call;
    };
    // The two spans sit on either side of the accepted range: 0 minutes is too short, and 1440 is
    // 24 * 60, a whole day. Type 1 is refused for following a service, while CallEveryOne passes
    // type 7 with the same id and gets past this check.
    const std::vector<Case> cases = {
        {"add without id", [](auto& a, auto&) { Vexaro::AddToBlacklist(nullptr, &a); }},
        {"remove without id", [](auto& a, auto&) { Vexaro::RemoveFromBlacklist(nullptr, &a); }},
        {"status without id", [](auto&, auto& b) { Vexaro::GetBlacklistStatus(nullptr, &b); }},
        {"block without target",
         [](auto&, auto& b) { Vexaro::SetConversationNotificationStatus(nullptr, 1, 1, &b); }},
        {"query without target",
         [](auto&, auto& b) { Vexaro::GetConversationNotificationStatus(nullptr, 1, &b); }},
        {"query with empty target",
         [](auto&, auto& b) { Vexaro::GetConversationNotificationStatus("", 1, &b); }},
        {"quiet hours without start",
         [](auto& a, auto&) { Vexaro::SetNotificationQuietHours(nullptr, 60, &a); }},
        {"quiet hours of 0 minutes",
         [](auto& a, auto&) { Vexaro::SetNotificationQuietHours("22:00:00", 0, &a); }},
        {"quiet hours of a day",
         [](auto& a, auto&) { Vexaro::SetNotificationQuietHours("22:00:00", 1440, &a); }},
        {"follow without id", [](auto& a, auto&) { Vexaro::SubscribePublicService(nullptr, 7, 1, &a); }},
        {"follow of type 1", [](auto& a, auto&) { Vexaro::SubscribePublicService("kqx-news", 1, 1, &a); }},
        {"user data without text", [](auto& a, auto&) { Vexaro::SetUserData(nullptr, &a); }},
    };
    // The round without a client has to come first, since InitEngine leaves one behind. In that
    // round valid arguments would give 33001, so 33003 shows that the arguments are looked at
    // before the client. The second round shows that having a client does not change the answer.
    for (bool withClient : {false, true}) {
        if (withClient) InitEngine();
        for (const Case& c : cases) {
            AckRecorder acks;
            BizRecorder biz;
            c.call(acks, biz);
            // Picks whichever recorder was used. If neither was, the empty biz list fails the size
            // check below, which also stops the test before reports[0] is read; two reports on the
            // used recorder fail there too.
            const auto reports = acks.Count() > 0 ? acks.Reports() : biz.Reports();
            ASSERT_EQ(reports.size(), 1u) << c.name;
            EXPECT_EQ(reports[0].code, 33003) << c.name;
        }
    }

    // These calls take other listener types and so do not fit the table. The client from the
    // second round exists by now.
    UserInfoRecorder user;
    Vexaro::GetUserInfo(nullptr, &user);
    AccountRecorder search;
    Vexaro::SearchPublicService(nullptr, 0, 0, &search);
    TokenRecorder token;
    Vexaro::UploadUserInfo("name", nullptr, 1, &token);
    Vexaro::UploadUserInfo(nullptr, "data", 1, &token);
    // The text "error" is added by the recorders' own OnError, which receives nothing but a code.
    // "parameter invalid" is passed by the engine itself, once for the missing data and once for
    // the missing name.
    EXPECT_EQ(user.Reports(), (std::vector<Report>{{33003, "error"}}));
    EXPECT_EQ(search.Reports(), (std::vector<Report>{{33003, "error"}}));
    EXPECT_EQ(token.Reports(),
              (std::vector<Report>{{33003, "parameter invalid"}, {33003, "parameter invalid"}}));
}

TEST_F(AccountEntryPointsTest, QuietHoursAcceptSpansFromOneMinuteToADayLessOne) {
    InitEngine();
    // The two ends of the accepted range. Getting 30001 instead of 33003 means that the span
    // passed the argument check and the command then found no connection.
    for (int span : {1, 1439}) {
        AckRecorder acks;
        Vexaro::SetNotificationQuietHours("00:00:00", span, &acks);
        EXPECT_EQ(acks.Reports(), (std::vector<Report>{{30001, ""}})) << span;  // posted: no connection
    }
}

TEST_F(AccountEntryPointsTest, ChatroomNotificationStatusIsAnsweredAtOnceWithoutTheServer) {
    InitEngine();
    BizRecorder biz;
    // The same query with type 1 gives 30001 when there is no connection, as CallEveryOne shows.
    // For type 4 the listener gets status 0 and value 0, which BizRecorder turns into the text
    // "0".
    Vexaro::GetConversationNotificationStatus("chatroom-gold", 4, &biz);
    EXPECT_EQ(biz.Reports(), (std::vector<Report>{{0, "0"}}));
    EXPECT_EQ(server_.acceptedConnections(), 0);
}

TEST_F(AccountEntryPointsTest, StoreReadsWithoutAnOpenStoreLeaveTheirOutParametersAlone) {
    InitEngine();
    // The out parameters start with values that a reset would not produce: a function that cleared
    // them before finding no open store would leave an empty name or a 0 in place of "kept", -7
    // and -100.
    Vexaro::UserRecord user;
    user.name.SetString("kept");
    EXPECT_FALSE(Vexaro::LoadUserInfo("1002", 1, user));
    EXPECT_EQ(user.name.ToString(), "kept");
    std::unique_ptr<Vexaro::AccountRecord[]> records;
    int count = -7;
    EXPECT_FALSE(Vexaro::GetPublicServiceList(records, count));
    EXPECT_EQ(count, -7);
    EXPECT_EQ(records, nullptr);
    int32_t status = -100;
    EXPECT_FALSE(Vexaro::LoadConversationNotificationStatus("1002", 1, status));
    EXPECT_EQ(status, -100);
}

TEST_F(AccountEntryPointsTest, LoadUserInfoTakesCategoriesOneToEightOnly) {
    InitEngine();
    // Signing in is what opens the store here; without it LoadUserInfo would return false for 1
    // and 8 as well.
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    auto& store = Vexaro::MessageStore::Instance();
    // The limits 1 and 8 are tried together with their outer neighbours 0 and 9. The store is
    // handed a row for the outer two as well, so that their failure below is not simply put down
    // to an id that was never saved.
    for (int32_t category : {0, 1, 8, 9}) {
        store.SavePublicService("id-" + std::to_string(category), category, 1, "", "名字", "");
    }
    Vexaro::UserRecord user;
    EXPECT_FALSE(Vexaro::LoadUserInfo("id-0", 0, user));
    EXPECT_TRUE(Vexaro::LoadUserInfo("id-1", 1, user));
    EXPECT_TRUE(Vexaro::LoadUserInfo("id-8", 8, user));
    EXPECT_FALSE(Vexaro::LoadUserInfo("id-9", 9, user));
    // A null id is refused even with the store open, and the status keeps its starting value.
    EXPECT_FALSE(Vexaro::LoadUserInfo(nullptr, 1, user));
    int32_t status = -100;
    EXPECT_FALSE(Vexaro::LoadConversationNotificationStatus(nullptr, 1, status));
    EXPECT_EQ(status, -100);
}

}  // namespace
}  // namespace accounttest
