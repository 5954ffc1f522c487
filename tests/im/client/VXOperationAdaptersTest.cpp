/*
 * Checks the adapters that stand between the engine's callbacks and the handlers an application
 * passes in. Some tests run real operations through the Vexaro entry points against the fixture's
 * servers; others call an adapter directly with chosen statuses, texts or records and look at the
 * values that reach the handler. The operation adapters are created with new and not deleted here:
 * each is used for one operation and ends itself after its final callback, so a pointer to one
 * must not be used after that. The navigation adapter is the exception, a shared instance that
 * forwards to whichever delegate is set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXChatRoomInfo.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXNaviDataManager.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserData.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/AccountRecord.h"
#include "im/engine/EntryPointsAccounts.h"
#include "im/engine/EntryPointsGroups.h"
#include "im/engine/GroupRecord.h"
#include "im/engine/MessageRecord.h"
#include "sandbox/GroupService.h"
#include "tests/im/client/FacadeServerFixture.h"

namespace {

// Expected from each entry point in RefusedCases, which all get null as their first argument.
constexpr int kParameterInvalid = 33003;

// What a family adapter told: "success" or "error <code>".
using Told = Reported<std::string>;

// The handler holds its own reference to the log, so an answer arriving after the test body has
// ended still has somewhere to write.
VXOperationSuccess SuccessInto(const std::shared_ptr<Told>& told) {
    return [told] { told->add("success"); };
}
VXOperationError ErrorInto(const std::shared_ptr<Told>& told) {
    return [told](int code) { told->add("error " + std::to_string(code)); };
}

// One publish-answered operation: its entry point called with the adapter, refused at once for
// a missing argument.
struct RefusedCase {
    const char* name;
    // Takes the handlers and creates the adapter inside the call, since an adapter serves one
    // operation and cannot be reused for the next.
    std::function<void(VXOperationSuccess, VXOperationError)> call;
};

// Built once and used by two tests, first with recording handlers and then with none. Adding an
// operation here covers it in both.
const std::vector<RefusedCase>& RefusedCases() {
    static const std::vector<RefusedCase> cases = {
        {"discussion rename",
         [](auto s, auto e) { Vexaro::RenameDiscussion(nullptr, "n", new VXOperationAckListener(s, e)); }},
        {"invite status",
         [](auto s, auto e) {
             Vexaro::SetDiscussionInviteStatus(nullptr, 0, new VXSetInviteStatusListener(s, e));
         }},
        {"group quit",
         [](auto s, auto e) { Vexaro::QuitGroup(nullptr, 1, new VXGroupOperationListener(s, e)); }},
        {"chatroom join",
         [](auto s, auto e) {
             Vexaro::JoinChatroom(nullptr, 4, 10, new VXChatRoomOperationListener(s, e), false);
         }},
        {"blacklist add",
         [](auto s, auto e) { Vexaro::AddToBlacklist(nullptr, new VXBlackListOperationListener(s, e)); }},
        {"quiet hours",
         [](auto s, auto e) {
             Vexaro::SetNotificationQuietHours(nullptr, 30,
                                               new VXPublishAckPushSettiongOperationListener(s, e));
         }},
        {"public service follow",
         [](auto s, auto e) {
             Vexaro::SubscribePublicService(nullptr, 7, 1, new VXPublicServiceSubscribeListener(s, e));
         }},
        {"user data", [](auto s, auto e) { Vexaro::SetUserData(nullptr, new VXSetUserDataListener(s, e)); }},
    };
    return cases;
}

class AdapterTest : public FacadeServerFixture {
  protected:
    void InstallServices() override {
        // The demo groups are in place before the service is installed on the server, so no
        // request can find it empty.
        groups_.seedDemo();
        groups_.install(server_);
    }
    // A failed ASSERT leaves only this helper; the calling test still runs on.
    void ConnectAs1001() {
        InitFacade();
        ASSERT_EQ(Connect("token-a"), "1001");
    }
    sandbox::GroupService groups_;
};

TEST_F(AdapterTest, PublishAnsweredOperationsReportTheEnginesRefusalOnce) {
    InitFacade();
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        auto told = std::make_shared<Told>();
        c.call(SuccessInto(told), ErrorInto(told));
        // Read straight after the call with no wait, so the refusal has to arrive before the entry
        // point returns. Comparing the whole log also rules out a second report or a stray
        // success.
        EXPECT_EQ(told->all(), std::vector<std::string>{"error " + std::to_string(kParameterInvalid)});
    }
}

// Fault pinned: some adapters called their handlers unchecked.
TEST_F(AdapterTest, AdaptersWithoutHandlersSkipThem) {
    InitFacade();
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        // Nothing can be recorded without handlers; the case passes by getting through the refusal
        // without calling an empty function.
        c.call(nullptr, nullptr);
    }
    // Every callback of every other adapter, with no handler at all.
    (new VXUserInfoOutputListener(nullptr, nullptr))->OnSuccess("1", "n", "p");
    (new VXUserInfoOutputListener(nullptr, nullptr))->OnError(1);
    (new VXDiscussionInfoListener(nullptr, nullptr))->OnError(1);
    (new VXCreateDiscussionListener(nullptr, nullptr))->OnError(1);
    (new VXOperateDiscussionListener("d", VXOperateDiscussionListener::kQuit, nullptr, nullptr))
        ->OnComplete(0, "", 0);
    (new VXOperateDiscussionListener("d", 100, nullptr, nullptr))->OnComplete(5, "", 0);
    (new VXStatusAckListener(nullptr, nullptr))->OnComplete(0, 0);
    (new VXStatusAckListener(nullptr, nullptr))->OnComplete(5, 0);
    (new VXBlackListStatusListener(nullptr, nullptr))->OnComplete(0, 101);
    (new VXChatRoomInfoListener("c", 1, nullptr, nullptr))->OnSuccess(0, nullptr, 0);
    (new VXChatRoomInfoListener("c", 1, nullptr, nullptr))->OnError(1);
    (new VXBlacklistInfoListener(nullptr, nullptr))->OnSuccess("a");
    (new VXBlacklistInfoListener(nullptr, nullptr))->OnError(1);
    (new VXPushSettingOperationListener(nullptr, nullptr))->OnSuccess("", 0);
    (new VXPushSettingOperationListener(nullptr, nullptr))->OnError(1);
    (new VXPublicServiceSearchListener(nullptr, nullptr))->OnSuccess(nullptr, 0);
    (new VXPublicServiceSearchListener(nullptr, nullptr))->OnError(1);
    (new VXGetUserDataListener(nullptr, nullptr))->OnSuccess("{}");
    (new VXGetUserDataListener(nullptr, nullptr))->OnError(1);
    (new VXUploadUserInfoResultListener(nullptr, nullptr))->OnComplete(0, "t");
    (new VXUploadUserInfoResultListener(nullptr, nullptr))->OnComplete(5, "");
    // Progress is not a final callback: the adapter has to live through OnProgress and ends only
    // with OnComplete. That is why this one and the upload below are kept in a pointer for two
    // calls, while the others get a single call.
    auto* download = new VXDownFileListener(nullptr, nullptr, nullptr);
    download->OnProgress(5);
    download->OnComplete(404, "");
    (new VXHistoryMessageListener(nullptr, nullptr))->OnSuccess(nullptr, 0);
    (new VXHistoryMessageListener(nullptr, nullptr))->OnError(1);
    auto message = VXMessage::initWithType(VXConversationTypePrivate, "1002", VXMessageDirectionSend, 7,
                                           VXTextMessage::messageWithContent("x"));
    (new VXSendMessageListener(message, nullptr, nullptr))->OnComplete(30003, "", 0);
    auto* upload =
        new VXUploadFileListener(message, "1002", 1, std::nullopt, std::nullopt, nullptr, nullptr, nullptr);
    upload->OnProgress(10);
    upload->OnComplete(30002, "");
    // The sanitizers' leak check tells whether each adapter ended its life.
}

TEST_F(AdapterTest, DiscussionsComeBackRefreshedAfterEachOperation) {
    ConnectAs1001();
    // Records what the watch delegate is told. The operation and status go into one string, so a
    // single comparison at the end checks values and order together.
    struct Observer : VXWatchKitStatusDelegate {
        Told seen;
        void notifyWatchKitCreateDiscussionSuccess(const std::string& id) override {
            seen.add("created " + id);
        }
        void notifyWatchKitDiscussionOperationCompletion(int operation, int status) override {
            seen.add(std::to_string(operation) + " " + std::to_string(status));
        }
    };
    auto observer = std::make_shared<Observer>();
    VXIMClient::sharedVXIMClient().setWatchKitStatusDelegate(observer);

    using Discussions = Reported<std::shared_ptr<VXDiscussion>>;
    // Runs one operation and waits for its discussion. The wait ends on success or on error, so a
    // refusal fails at once with its cause and does not use up the whole wait. It returns null
    // when no discussion came, which callers must check before using the result.
    auto run = [](const std::function<void(VXDiscussionSuccess, VXOperationError)>& call) {
        auto got = std::make_shared<Discussions>();
        auto failed = std::make_shared<Told>();
        call([got](const std::shared_ptr<VXDiscussion>& d) { got->add(d); }, ErrorInto(failed));
        EXPECT_TRUE(kqx::testing::waitFor([&] { return got->count() + failed->count() > 0; }));
        EXPECT_EQ(failed->count(), 0u);
        return got->count() == 0 ? nullptr : got->all().front();
    };

    const char* invited[] = {"1002"};
    const auto created = run([&](auto s, auto e) {
        Vexaro::CreateInviteDiscussion("金饰讨论", invited, 1, new VXCreateDiscussionListener(s, e));
    });
    ASSERT_NE(created, nullptr);
    // The id is optional and is dereferenced on the next line.
    ASSERT_TRUE(created->discussionId);
    const std::string id = *created->discussionId;
    EXPECT_EQ(created->discussionName, "金饰讨论");
    // Only 1002 was invited; the creator, 1001, is listed as well and comes first.
    EXPECT_EQ(created->memberIdList, (std::vector<std::string>{"1001", "1002"}));

    const char* more[] = {"69135588"};
    // The adapter is given the discussion's id and the kind of operation, and its handler receives
    // the discussion as it stands afterwards, here with the new member at the end of the list.
    const auto added = run([&](auto s, auto e) {
        Vexaro::InviteMemberToDiscussion(
            id.c_str(), more, 1,
            new VXOperateDiscussionListener(id, VXOperateDiscussionListener::kAddMembers, s, e));
    });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->memberIdList, (std::vector<std::string>{"1001", "1002", "69135588"}));

    const auto removed = run([&](auto s, auto e) {
        Vexaro::RemoveMemberFromDiscussion(
            id.c_str(), "1002",
            new VXOperateDiscussionListener(id, VXOperateDiscussionListener::kRemoveMember, s, e));
    });
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->memberIdList, (std::vector<std::string>{"1001", "69135588"}));

    // Quitting gives no discussion.
    auto quit = std::make_shared<Discussions>();
    // Success hands over a null discussion here, so run() would not do: it returns null for a
    // failure too. Counting the calls tells the two apart, and with no error handler a refusal
    // would show up as the wait failing.
    Vexaro::QuitDiscussion(id.c_str(),
                           new VXOperateDiscussionListener(
                               id, VXOperateDiscussionListener::kQuit,
                               [quit](const std::shared_ptr<VXDiscussion>& d) { quit->add(d); }, nullptr));
    ASSERT_TRUE(quit->waitForCount(1));
    EXPECT_EQ(quit->all().front(), nullptr);

    // One entry per operation, in the order they were run: the creation with its id, then adding
    // as 100, removing as 101 and quitting as 102, each with status 0 for success.
    EXPECT_EQ(observer->seen.all(), (std::vector<std::string>{"created " + id, "100 0", "101 0", "102 0"}));
    // The client is shared by the whole process, so the delegate is taken off before the test
    // ends.
    VXIMClient::sharedVXIMClient().setWatchKitStatusDelegate(nullptr);
}

TEST_F(AdapterTest, GroupsAndChatroomsAnswerThroughTheirAdapters) {
    ConnectAs1001();
    auto joined = std::make_shared<Told>();
    const Vexaro::GroupRecord group{"800001", "珠宝设计交流群"};
    // Both operations write to one log. As the expected entries are equal, it does not matter
    // which answer comes first.
    Vexaro::JoinGroup(&group, 1, new VXGroupOperationListener(SuccessInto(joined), ErrorInto(joined)));
    Vexaro::JoinChatroom("chatroom-gold", 4, 10,
                         new VXChatRoomOperationListener(SuccessInto(joined), ErrorInto(joined)), false);
    ASSERT_TRUE(joined->waitForCount(2));
    EXPECT_EQ(joined->all(), (std::vector<std::string>{"success", "success"}));

    struct Case {
        const char* name;
        int count;
        unsigned order;
        unsigned memberOrder;
        bool members;
    };
    // An order of 0 comes back as memberOrder 1, while 2 stays 2. With a count of 0 no members are
    // requested, and the list is then absent, not empty.
    const Case cases[] = {{"no members asked for", 0, 0, 1, false}, {"members newest first", 10, 2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto infos = std::make_shared<Reported<std::shared_ptr<VXChatRoomInfo>>>();
        // The room's id and the order go to the adapter as well as to the query, and the two must
        // agree for the result to describe what was asked.
        Vexaro::QueryChatroomInfo(
            "chatroom-gold", c.count, static_cast<int>(c.order),
            new VXChatRoomInfoListener(
                "chatroom-gold", c.order,
                [infos](const std::shared_ptr<VXChatRoomInfo>& info) { infos->add(info); }, nullptr));
        ASSERT_TRUE(infos->waitForCount(1));
        const auto info = infos->all().front();
        EXPECT_EQ(info->targetId, "chatroom-gold");
        // The total is 1 in both cases, so it does not depend on how many members were requested.
        EXPECT_EQ(info->totalMemberCount, 1);
        EXPECT_EQ(info->memberOrder, c.memberOrder);
        // Stops the test before the list is dereferenced when it is missing.
        ASSERT_EQ(info->memberInfoArray.has_value(), c.members);
        if (c.members) {
            ASSERT_EQ(info->memberInfoArray->size(), 1u);
            EXPECT_EQ((*info->memberInfoArray)[0].userId, "1001");
            EXPECT_GT((*info->memberInfoArray)[0].joinTime, 0);
        }
    }
}

TEST_F(AdapterTest, NotificationStatusIsOneExactlyWhenTheServerSaysZero) {
    InitFacade();
    // A chatroom is answered (0, 0) at once.
    auto statuses = std::make_shared<Reported<int>>();
    Vexaro::GetConversationNotificationStatus(
        "room", 4, new VXStatusAckListener([statuses](int status) { statuses->add(status); }, nullptr));
    ASSERT_EQ(statuses->all(), std::vector<int>{1});

    struct Case {
        int status;
        int value;
        const char* told;
    };
    // The server's value is turned round: 0 is told as 1, and 100 or 101 as 0. The status is
    // looked at first, so 30003 with a value of 0 reports the error and never reaches the handler
    // as a 1.
    const Case cases[] = {
        {0, 0, "status 1"}, {0, 100, "status 0"}, {0, 101, "status 0"}, {30003, 0, "error 30003"}};
    for (const Case& c : cases) {
        auto told = std::make_shared<Told>();
        (new VXStatusAckListener([told](int s) { told->add("status " + std::to_string(s)); },
                                 ErrorInto(told)))
            ->OnComplete(c.status, c.value);
        EXPECT_EQ(told->all(), std::vector<std::string>{c.told}) << c.status << " " << c.value;
    }
    // The blacklist status goes on as the server gave it.
    auto told = std::make_shared<Told>();
    (new VXBlackListStatusListener([told](int v) { told->add("value " + std::to_string(v)); },
                                   ErrorInto(told)))
        ->OnComplete(0, 101);
    // The same 101 that the notification adapter tells as 0 arrives here unchanged, so the two
    // adapters cannot stand in for each other.
    EXPECT_EQ(told->all(), std::vector<std::string>{"value 101"});
}

TEST(OperationAdapterValues, AnswersBecomeTheLibrarysValues) {
    std::vector<std::string> seen;
    // Each adapter below answers before OnSuccess or OnComplete returns, so its handlers may
    // capture locals by reference, and the strings line up in call order.
    auto into = [&](std::string text) { seen.push_back(std::move(text)); };

    (new VXBlacklistInfoListener(
         [&](const std::optional<std::vector<std::string>>& ids) {
             // An empty answer is told as no list at all, not as a list of zero ids, so handlers
             // have to test the optional first.
             into(ids ? std::to_string(ids->size()) + " ids" : "no list");
         },
         nullptr))
        ->OnSuccess("");
    (new VXBlacklistInfoListener(
         [&](const std::optional<std::vector<std::string>>& ids) {
             // Ids arrive as one text parted by line breaks: "1002\n1003" gives two entries.
             into(ids ? (*ids)[0] + "," + (*ids)[1] : "no list");
         },
         nullptr))
        ->OnSuccess("1002\n1003");
    (new VXPushSettingOperationListener(
         [&](const std::optional<std::string>& start, int span) {
             // An empty start time becomes an absent one, while the span is passed on as it is,
             // here 0.
             into(start.value_or("no start") + "/" + std::to_string(span));
         },
         nullptr))
        ->OnSuccess("", 0);
    (new VXPushSettingOperationListener(
         [&](const std::optional<std::string>& start, int span) {
             into(start.value_or("no start") + "/" + std::to_string(span));
         },
         nullptr))
        ->OnSuccess("22:30:00", 480);
    (new VXGetUserDataListener(
         [&](const std::shared_ptr<VXUserData>& data) { into(data ? "data" : "no data"); }, nullptr))
        ->OnSuccess("");
    (new VXGetUserDataListener(
         [&](const std::shared_ptr<VXUserData>& data) { into(data ? data->extra.value_or("?") : "no data"); },
         nullptr))
        ->OnSuccess("{\"extra\":\"e1\"}");
    (new VXUploadUserInfoResultListener([&](const std::string& text) { into("token " + text); },
                                        [&](int code, const std::string& text) {
                                            // The quotes make an empty text visible. On a failure
                                            // the adapter passes the code on and drops the text
                                            // that came with it, so "ignored" must not appear
                                            // between them.
                                            into("error " + std::to_string(code) + " '" + text + "'");
                                        }))
        ->OnComplete(0, "tok");
    (new VXUploadUserInfoResultListener([&](const std::string& text) { into("token " + text); },
                                        [&](int code, const std::string& text) {
                                            into("error " + std::to_string(code) + " '" + text + "'");
                                        }))
        ->OnComplete(30003, "ignored");
    (new VXUserInfoOutputListener(
         [&](const std::shared_ptr<VXUserInfo>& user) {
             into(user->userId().value_or("") + " " + user->name() + " " + user->portraitUri().value_or(""));
         },
         nullptr))
        ->OnSuccess("238514", "王师傅", "http://p/1.png");

    EXPECT_EQ(seen,
              (std::vector<std::string>{"no list", "1002,1003", "no start/0", "22:30:00/480", "no data", "e1",
                                        "token tok", "error 30003 ''", "238514 王师傅 http://p/1.png"}));
}

TEST(OperationAdapterValues, PublicServicesAreBuiltFromTheirRecords) {
    // The first record has every field that is checked below; the second has only an id and a
    // type, to show what missing fields turn into.
    Vexaro::AccountRecord records[2];
    records[0].accountId.SetString("ps1");
    records[0].name.SetString("金价播报");
    records[0].conversationType = 7;
    records[0].portraitUrl.SetString("http://p/ps1.png");
    // The introduction and the followed flag come out of this JSON, whereas id, name, portrait and
    // type have record fields of their own.
    records[0].settings.SetString("{\"introduction\":\"每日金价\",\"follow\":true}");
    records[1].accountId.SetString("ps2");
    records[1].conversationType = 8;
    std::vector<std::shared_ptr<VXPublicServiceProfile>> found;
    (new VXPublicServiceSearchListener(
         [&](const std::vector<std::shared_ptr<VXPublicServiceProfile>>& profiles) { found = profiles; },
         nullptr))
        ->OnSuccess(records, 2);
    // Guards the indexing below, which would otherwise read past the end of a shorter result.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->publicServiceId, "ps1");
    EXPECT_EQ(found[0]->name, "金价播报");
    EXPECT_EQ(found[0]->portraitUrl, "http://p/ps1.png");
    EXPECT_EQ(found[0]->publicServiceType, 7u);
    EXPECT_EQ(found[0]->introduction, "每日金价");
    EXPECT_TRUE(found[0]->followed);
    EXPECT_EQ(found[1]->publicServiceId, "ps2");
    EXPECT_EQ(found[1]->publicServiceType, 8u);
    // A name that was never set is reported as absent, not as an empty string.
    EXPECT_FALSE(found[1]->name);
}

TEST(OperationAdapterValues, RemoteHistoryLeavesOutRecordsWhoseContentCannotBeRead) {
    Vexaro::MessageRecord records[3];
    // The middle text is not valid UTF-8, as the byte 0xff cannot occur in it, so it cannot be
    // read as JSON. The records around it are sound, which shows that one bad record does not cost
    // its neighbours.
    const char* texts[] = {"{\"content\":\"one\"}", "\xff\xfe", "{\"content\":\"three\"}"};
    for (int i = 0; i < 3; ++i) {
        records[i].targetId.SetString("1002");
        records[i].senderId.SetString("1002");
        records[i].objectName.SetString("VX:TxtMsg");
        records[i].content.SetString(texts[i]);
        records[i].extra.SetString("x");
        records[i].conversationType = 1;
        records[i].direction = 1;
        // Gives each record its own time, 1000, 1001 and 1002, so a survivor can be traced back to
        // its place in the input.
        records[i].sentTime = 1000 + i;
    }
    records[0].messageUId.SetString("UID-1");
    // Ties the records' object name to VXTextMessage, so that their content can be turned into
    // that class; the cast at the end depends on it.
    VXIMClient::sharedVXIMClient().registerMessageType<VXTextMessage>();

    std::vector<std::shared_ptr<VXMessage>> found;
    (new VXHistoryMessageListener(
         [&](const std::vector<std::shared_ptr<VXMessage>>& messages) { found = messages; }, nullptr))
        ->OnSuccess(records, 3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->messageUId, "UID-1");
    // The record had no unique id, and the message then carries an empty string.
    EXPECT_EQ(found[1]->messageUId, "");
    // 1002 is the third record's time: the middle one, 1001, is gone and the order of the rest is
    // kept.
    EXPECT_EQ(found[1]->sentTime, 1002);
    EXPECT_EQ(found[0]->messageDirection, VXMessageDirectionReceive);
    // Each record's extra was set to "x", yet the message has none: the adapter does not carry
    // that field over.
    EXPECT_FALSE(found[0]->extra);
    auto text = std::dynamic_pointer_cast<VXTextMessage>(found[1]->content);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->content, "three");
}

TEST(OperationAdapterValues, TheNavigationAdapterHandsEachDocumentToItsDelegate) {
    struct Keeper : VXIMClientReceiveNaviDataDelegate {
        std::vector<std::string> documents;
        void OnNaviData(const std::string& document) override { documents.push_back(document); }
    } keeper;
    VXNaviDataListener& adapter = VXNaviDataListener::shared();
    adapter.OnNaviData("<none/>");  // no delegate: dropped
    // The adapter is shared and outlives this test, while keeper is a local it reaches through a
    // plain pointer. The delegate therefore has to be cleared before keeper goes out of scope.
    adapter.setDelegate(&keeper);
    adapter.OnNaviData("<navi/>");
    // A null document is not passed on, so the delegate never has to deal with one; the list below
    // keeps a single entry.
    adapter.OnNaviData(nullptr);
    adapter.setDelegate(nullptr);
    EXPECT_EQ(keeper.documents, std::vector<std::string>{"<navi/>"});
}

}  // namespace
