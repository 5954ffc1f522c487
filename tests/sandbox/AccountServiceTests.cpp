/*
 * Drives the account service over a loopback connection: a test sends a topic with a serialized
 * protobuf payload and checks the status, the parsed answer or the state the service keeps. Small
 * helpers build the payload shapes that several topics share, and parsed() reads the answers back.
 * The fixture loads the demo data and installs the service before it starts the server, then signs
 * in as the demo job seeker. The user of a request follows from the token of the connection, so a
 * test changes user by signing in again, which replaces the client.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>

#include "sandbox/AccountService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/payloads.pb.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/MessagingTestClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::Answer;
using testing::kSeeker;
using testing::kUndecodable;

template <typename Message>
Message parsed(const Answer& answer) {
    Message message;
    // A payload that does not parse is reported without ending the test; the message is still
    // returned, so the checks that follow run on whatever was read.
    EXPECT_TRUE(message.ParseFromString(answer.payload));
    return message;
}

std::string text(const std::string& value) {
    // Many topics take one string, and it travels in the starttime field whatever it means there:
    // a service id, a user id, a name or a JSON text. The token answers are read from the same
    // field.
    vexaro::AddUnpushPeriodInput message;
    message.set_starttime(value);
    return message.SerializeAsString();
}

std::string pullRequest(const std::string& digest, int64_t newest) {
    // The token field carries the digest of the service ids the client holds, and deadline the
    // newest update time among them.
    vexaro::GetQNupTokenOutput request;
    request.set_token(digest);
    request.set_deadline(newest);
    return request.SerializeAsString();
}

std::string searchRequest(int code, const std::string& key) {
    // The search code goes into the field called nothing and the key into info.
    vexaro::DownUserExtendOutput request;
    request.set_nothing(code);
    request.set_info(key);
    return request.SerializeAsString();
}

std::vector<std::string> ids(const vexaro::PullMpOutput& list) {
    std::vector<std::string> found;
    for (const auto& info : list.info()) found.push_back(info.mpid());
    return found;
}

// The demo service on a server that knows the demo job seeker and one other user.
class AccountServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service_.addDemoData();
        service_.install(server_);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // listening server.
        ASSERT_GT(server_.start(), 0);
        signIn("token-seeker");
    }

    // An empty token connects without signing in.
    void signIn(const std::string& token) {
        if (token.empty()) {
            client_ = std::make_unique<testing::MessagingTestClient>(server_.port());
            return;
        }
        // The new client is built before the assignment destroys the old one, so the two
        // connections overlap for a moment when a test changes user.
        client_ = std::make_unique<testing::MessagingTestClient>(server_.port(), token);
        // A failure here returns from signIn alone. During SetUp it also keeps the test body from
        // running; called from a test body, the test goes on after it.
        ASSERT_TRUE(client_->signedIn());
    }

    // The target comes last here because few topics need it; the client's own query takes it
    // before the payload.
    Answer query(const std::string& topic, const std::string& payload, const std::string& target = "") {
        return client_->query(topic, target, payload);
    }

    // The table maps tokens to user ids, so token-other acts as user 1002. Members are destroyed
    // in reverse order, which disconnects the client before the service and the server go.
    MessagingServer server_{
        {"127.0.0.1", 0, defaultImMask(), {{"token-seeker", kSeeker}, {"token-other", "1002"}}}};
    AccountService service_;
    std::unique_ptr<testing::MessagingTestClient> client_;
};

// Status 1 comes with the full list and status 0 with no entries. The client's copy counts as
// current when both its digest and its newest time agree, so the test changes one of them at a
// time.
TEST_F(AccountServiceTest, PullAnswersTheWholeListOnlyWhenTheClientsCopyDiffers) {
    const Answer fresh = query("pullMp", pullRequest("", 0));
    ASSERT_EQ(fresh.status, 0);
    const auto list = parsed<vexaro::PullMpOutput>(fresh);
    EXPECT_EQ(list.status(), 1);
    ASSERT_EQ(ids(list), (std::vector<std::string>{"kqx-jobs", "kqx-news"}));
    EXPECT_EQ(list.info(0).type(), "mp");
    EXPECT_EQ(list.info(0).name(), "珠宝招聘助手");
    EXPECT_EQ(list.info(1).type(), "mc");
    EXPECT_EQ(list.info(1).name(), "珠宝行业资讯");
    EXPECT_TRUE(list.info(1).has_extra());

    // The digest is made from the ids alone, so a change inside a service shows through the update
    // time, not through the digest.
    const std::string digest = AccountService::digestOf({"kqx-jobs", "kqx-news"});
    const int64_t newest = std::max(list.info(0).time(), list.info(1).time());
    const auto same = parsed<vexaro::PullMpOutput>(query("pullMp", pullRequest(digest, newest)));
    EXPECT_EQ(same.status(), 0);
    EXPECT_EQ(same.info_size(), 0);
    // The same services with an older update time: the list again.
    const auto older = parsed<vexaro::PullMpOutput>(query("pullMp", pullRequest(digest, newest - 1)));
    EXPECT_EQ(older.status(), 1);
    EXPECT_EQ(older.info_size(), 2);

    // After an unfollow the client's copy is out of date.
    ASSERT_EQ(query("mpUnFollow", text("kqx-jobs")).status, 0);
    // The digest still covers both ids while the user now follows one, so the list comes back
    // although the time sent is the same as in the accepted pull.
    const auto after = parsed<vexaro::PullMpOutput>(query("pullMp", pullRequest(digest, newest)));
    EXPECT_EQ(after.status(), 1);
    EXPECT_EQ(ids(after), (std::vector<std::string>{"kqx-news"}));
    EXPECT_EQ(AccountService::digestOf({}), "");
}

TEST_F(AccountServiceTest, FollowAnswersTheServiceAndChecksItsKind) {
    // User 1002 follows nothing at first, so followedBy() below shows exactly what this test's
    // requests did.
    signIn("token-other");
    const Answer followed = query("mcFollow", text("kqx-news"));
    ASSERT_EQ(followed.status, 0);
    const auto answer = parsed<vexaro::MPFollowOutput>(followed);
    ASSERT_EQ(answer.info_size(), 1);
    EXPECT_EQ(answer.info(0).mpid(), "kqx-news");
    EXPECT_EQ(answer.info(0).type(), "mc");
    EXPECT_EQ(service_.followedBy("1002"), (std::set<std::string>{"kqx-news"}));

    // kqx-news exists but is of type mc. Asking for it through the mp topic gives the same status
    // as an id that nobody has.
    EXPECT_EQ(query("mpFollow", text("kqx-news")).status, AccountService::kNotFound);
    EXPECT_EQ(query("mcFollow", text("nobody")).status, AccountService::kNotFound);
    EXPECT_EQ(query("mcFollow", kUndecodable).status, AccountService::kBadRequest);
    const Answer unfollowed = query("mcUnFollow", text("kqx-news"));
    EXPECT_EQ(unfollowed.status, 0);
    // An unfollow answers with a message that parses but lists no service.
    EXPECT_EQ(parsed<vexaro::MPFollowOutput>(unfollowed).info_size(), 0);
    EXPECT_TRUE(service_.followedBy("1002").empty());
}

TEST_F(AccountServiceTest, SearchReadsTypesAndMatchingFromTheCode) {
    struct Case {
        int code;
        const char* key;
        std::vector<std::string> found;
    };
    // The rows read best in pairs: 9 reaches mc services and 6 reaches mp services by their whole
    // text, 33 and 18 do the same by a part of it, and 15 and 51 cover both types. The key is
    // compared with the id as well as the name, so "news" under 33 finds kqx-news, while under 18
    // it finds nothing because that service is not of type mp.
    const Case cases[] = {
        {15, "kqx-news", {"kqx-news"}},    {15, "kqx", {}},         {51, "珠宝", {"kqx-jobs", "kqx-news"}},
        {9, "珠宝行业资讯", {"kqx-news"}}, {9, "珠宝招聘助手", {}}, {6, "珠宝招聘助手", {"kqx-jobs"}},
        {33, "news", {"kqx-news"}},        {18, "news", {}},        {18, "", {"kqx-jobs"}},
    };
    for (const Case& c : cases) {
        const Answer answer = query("schMp", searchRequest(c.code, c.key));
        ASSERT_EQ(answer.status, 0) << c.code << " " << c.key;
        EXPECT_EQ(ids(parsed<vexaro::PullMpOutput>(answer)), c.found) << c.code << " " << c.key;
    }
    // A search without a match is a success with an empty list, as the row with 15 and "kqx"
    // shows; code 0 is refused as a bad request instead.
    EXPECT_EQ(query("schMp", searchRequest(0, "kqx")).status, AccountService::kBadRequest);
    EXPECT_EQ(query("schMp", kUndecodable).status, AccountService::kBadRequest);
}

// A search finds every matching service, followed or not; in every answer the user's follows
// say so in their settings, as the client's store keeps them.
TEST_F(AccountServiceTest, SearchFindsUnfollowedServicesAndAnswersMarkTheUsersFollows) {
    // Adds services that neither user follows while the server is already running. The address
    // given becomes the front part of their portrait URLs, as the check on kqx-auction shows.
    service_.addUnfollowedDemoServices("http://127.0.0.1:9");
    struct Case {
        const char* token;
        std::vector<std::string> followed;
    };
    // Both users run the same search and must get the same four services; the follow mark in the
    // settings is what may differ between them.
    for (const Case& c : {Case{"token-seeker", {"kqx-jobs", "kqx-news"}}, Case{"token-other", {}}}) {
        SCOPED_TRACE(c.token);
        signIn(c.token);
        const auto found = parsed<vexaro::PullMpOutput>(query("schMp", searchRequest(51, "珠宝")));
        EXPECT_EQ(ids(found), (std::vector<std::string>{"kqx-academy", "kqx-auction", "kqx-jobs", "kqx-news"}));
        std::vector<std::string> followed;
        for (const auto& info : found.info()) {
            // With exceptions turned off, broken JSON gives a discarded value that is not an
            // object, so the next check names the service instead of the parse throwing.
            const auto settings = nlohmann::json::parse(info.extra(), nullptr, false);
            ASSERT_TRUE(settings.is_object()) << info.mpid();
            EXPECT_TRUE(settings.contains("introduction")) << info.mpid();
            // Settings without a follow entry count as not followed.
            if (settings.value("follow", false)) followed.push_back(info.mpid());
        }
        EXPECT_EQ(followed, c.followed);
    }
    EXPECT_EQ(parsed<vexaro::PullMpOutput>(query("schMp", searchRequest(3, "拍卖"))).info(0).portraiturl(),
              "http://127.0.0.1:9/mp/kqx-auction.png");

    const auto follows = [](const std::string& extra) {
        return nlohmann::json::parse(extra, nullptr, false).value("follow", false);
    };
    const auto pulled = parsed<vexaro::PullMpOutput>(query("pullMp", pullRequest("", 0)));
    for (const auto& info : pulled.info()) EXPECT_TRUE(follows(info.extra())) << info.mpid();
    // The loop left token-other signed in, who did not follow kqx-auction. The mark in this answer
    // therefore has to reflect the follow that this very request makes.
    const auto followed = parsed<vexaro::MPFollowOutput>(query("mpFollow", text("kqx-auction")));
    ASSERT_EQ(followed.info_size(), 1);
    EXPECT_TRUE(follows(followed.info(0).extra()));
}

// A refused topic answers its status and changes nothing until it is accepted again.
TEST_F(AccountServiceTest, ARefusedTopicAnswersItsStatusUntilAccepted) {
    // Without a second argument the refused topic answers kBadRequest; the call for mpFollow below
    // picks another status.
    service_.refuse("blkPPush");
    EXPECT_EQ(query("blkPPush", text("kqx-news")).status, AccountService::kBadRequest);
    // The flag is false for the topics with a P in their name and true for those with a D, as the
    // check after blkDPush in the next test shows.
    EXPECT_FALSE(service_.pushBlocked(kSeeker, false, "kqx-news"));
    // Other topics answer as ever.
    EXPECT_EQ(query("qryPPush", text("kqx-news")).status, 0);
    service_.refuse("mpFollow", AccountService::kNotFound);
    // kqx-jobs exists and is of type mp, so kNotFound can come from the refusal here and not from
    // the lookup.
    EXPECT_EQ(query("mpFollow", text("kqx-jobs")).status, AccountService::kNotFound);
    service_.accept("blkPPush");
    // The same request as at the start now takes effect, so the refusal had left the topic's own
    // handling in place.
    EXPECT_EQ(query("blkPPush", text("kqx-news")).status, 0);
    EXPECT_TRUE(service_.pushBlocked(kSeeker, false, "kqx-news"));
}

TEST_F(AccountServiceTest, BlacklistAndPushBlockingAreKeptPerUser) {
    EXPECT_EQ(query("addBlack", text("561207")).status, 0);
    // Adding a user twice succeeds and leaves one entry, as the list read below shows.
    EXPECT_EQ(query("addBlack", text("561207")).status, 0);
    EXPECT_EQ(query("addBlack", text("69135588")).status, 0);
    // The state topics answer through the status itself: 1 means listed or blocked and 0 means
    // not, so 1 is no error here.
    EXPECT_EQ(query("blackStat", text("561207")).status, 1);
    vexaro::ChannelInfosInput page;
    page.set_page(0);
    const auto list = parsed<vexaro::ChannelInvitationInput>(query("getBlack", page.SerializeAsString()));
    EXPECT_EQ(std::vector<std::string>(list.users().begin(), list.users().end()),
              (std::vector<std::string>{"561207", "69135588"}));
    EXPECT_EQ(query("rmBlack", text("561207")).status, 0);
    EXPECT_EQ(query("blackStat", text("561207")).status, 0);
    EXPECT_EQ(query("addBlack", text("")).status, AccountService::kBadRequest);

    EXPECT_EQ(query("blkPPush", text("561207")).status, 0);
    EXPECT_EQ(query("qryPPush", text("561207")).status, 1);
    EXPECT_EQ(query("qryDPush", text("561207")).status, 0);  // another kind of conversation
    EXPECT_EQ(query("unblkPPush", text("561207")).status, 0);
    EXPECT_EQ(query("qryPPush", text("561207")).status, 0);
    // Blocking through the D topic is kept apart from the P topic, and the service reports it
    // under the flag true.
    EXPECT_EQ(query("blkDPush", text("800001")).status, 0);
    EXPECT_TRUE(service_.pushBlocked(kSeeker, true, "800001"));

    // Another user's state is their own.
    signIn("token-other");
    // Both ids were listed or blocked by the first user and not removed, so a 0 here shows that
    // the state is looked up by the signed-in user.
    EXPECT_EQ(query("blackStat", text("69135588")).status, 0);
    EXPECT_EQ(query("qryDPush", text("800001")).status, 0);
}

TEST_F(AccountServiceTest, QuietHoursTakeATimeOfDayAndASpanBelowADay) {
    vexaro::QueryUnpushPeriodOutput none;
    none.set_isunpush(0);
    // The query reuses the answer's own message type as its payload, with isunpush set to 0.
    const auto before = parsed<vexaro::QueryUnpushPeriodOutput>(query("qryUnpush", none.SerializeAsString()));
    EXPECT_EQ(before.isunpush(), 0);

    const auto period = [](const std::string& start, int minutes) {
        vexaro::AddUnpushPeriodInput request;
        request.set_starttime(start);
        request.set_period(minutes);
        return request.SerializeAsString();
    };
    // The start must be written as HH:MM:SS with two digits in each place and an hour below 24. A
    // span of 0 minutes is refused, and so is 1440, a full day.
    for (const auto& [start, minutes] : std::vector<std::pair<std::string, int>>{
             {"24:00:00", 60}, {"8:00:00", 60}, {"08:00", 60}, {"08:00:00", 0}, {"08:00:00", 1440}})
        EXPECT_EQ(query("addUnpush", period(start, minutes)).status, AccountService::kBadRequest)
            << start << minutes;
    // The longest span accepted here crosses midnight: 1439 minutes from 23:00:00 end at 22:59:00
    // on the next day.
    ASSERT_EQ(query("addUnpush", period("23:00:00", 1439)).status, 0);
    const auto set = parsed<vexaro::QueryUnpushPeriodOutput>(query("qryUnpush", none.SerializeAsString()));
    EXPECT_EQ(set.isunpush(), 1);
    EXPECT_EQ(set.starttime(), "23:00:00");
    EXPECT_EQ(set.period(), 1439);
    ASSERT_EQ(query("delUnpush", none.SerializeAsString()).status, 0);
    EXPECT_EQ(
        parsed<vexaro::QueryUnpushPeriodOutput>(query("qryUnpush", none.SerializeAsString())).isunpush(), 0);
}

TEST_F(AccountServiceTest, UserInfoOfTheDemoAccountsAndUserData) {
    std::string error;
    // A failed read gives an empty list and a text in error, as the missing path below shows, so
    // error is checked before the records are used.
    const auto accounts = readAccountRecords(kqx::testing::demoDataFolder() + "/accounts.json", &error);
    ASSERT_TRUE(error.empty()) << error;
    // The accounts are added after SetUp has started the server; the queries below must already
    // find them.
    service_.addUsers(accounts);
    vexaro::ChannelInfosInput page;
    page.set_page(1);
    for (const char* user : {"238514", "561207", "69135588", "91437669"}) {
        // The user asked about is named by the query's target. The payload holds a page number and
        // is the same for all of them.
        const Answer answer = query("userInf", page.SerializeAsString(), user);
        ASSERT_EQ(answer.status, 0) << user;
        const auto info = parsed<vexaro::GetUserInfoOutput>(answer);
        EXPECT_EQ(info.userid(), user);
        EXPECT_FALSE(info.username().empty()) << user;
    }
    EXPECT_EQ(query("userInf", page.SerializeAsString(), "1").status, AccountService::kNotFound);
    EXPECT_TRUE(readAccountRecords("/nonexistent/accounts.json", &error).empty());
    EXPECT_FALSE(error.empty());

    vexaro::DownUserExtendOutput get;
    get.set_nothing(0);
    // Before anything is stored the info field is absent rather than empty, hence the check with
    // has_info().
    EXPECT_FALSE(parsed<vexaro::DownUserExtendOutput>(query("GuExtend", get.SerializeAsString())).has_info());
    ASSERT_EQ(query("SuExtend", text(R"({"city":"深圳"})")).status, 0);
    // The stored text comes back unchanged, so the service hands the client's JSON on as it was
    // sent.
    EXPECT_EQ(parsed<vexaro::DownUserExtendOutput>(query("GuExtend", get.SerializeAsString())).info(),
              R"({"city":"深圳"})");

    // The field names do not describe this upload: userid carries the user's name and username
    // carries the details as JSON text, in the order in which UploadedDetails is compared below.
    vexaro::GetUserInfoOutput upload;
    upload.set_userid("晓雨");
    upload.set_username("{}");
    // Read before the uploads, as the name to compare with once they are done.
    const std::string name =
        parsed<vexaro::GetUserInfoOutput>(query("userInf", page.SerializeAsString(), kSeeker)).username();
    const std::string firstUpload =
        parsed<vexaro::AddUnpushPeriodInput>(query("upUExt", upload.SerializeAsString())).starttime();
    const std::string secondUpload =
        parsed<vexaro::AddUnpushPeriodInput>(query("upUExt", upload.SerializeAsString())).starttime();
    // A token of its own, not the user id; the details are kept and the user keeps her name.
    EXPECT_EQ(firstUpload.rfind("upu-", 0), 0u);
    EXPECT_EQ(firstUpload.find(kSeeker), std::string::npos);
    EXPECT_NE(firstUpload, secondUpload);
    EXPECT_EQ(service_.uploadedDetailsOf(kSeeker), (AccountService::UploadedDetails{"晓雨", "{}"}));
    EXPECT_EQ(
        parsed<vexaro::GetUserInfoOutput>(query("userInf", page.SerializeAsString(), kSeeker)).username(),
        name);
    // Two requests with the same name must give two different tokens, so a token cannot be derived
    // from the name alone.
    const std::string first =
        parsed<vexaro::AddUnpushPeriodInput>(query("ssoToken", text("晓雨"))).starttime();
    const std::string second =
        parsed<vexaro::AddUnpushPeriodInput>(query("ssoToken", text("晓雨"))).starttime();
    EXPECT_EQ(first.rfind("sso-", 0), 0u);
    EXPECT_NE(first, second);
    for (const char* topic : {"GuExtend", "SuExtend", "upUExt", "ssoToken"})
        EXPECT_EQ(query(topic, kUndecodable).status, AccountService::kBadRequest) << topic;
}

TEST_F(AccountServiceTest, RequestsBeforeSignInAreRefused) {
    // Replaces the client that SetUp signed in with one that is connected but has no user. The
    // service still answers such a request, with a status of its own.
    signIn("");
    EXPECT_EQ(query("blackStat", text("561207")).status, AccountService::kNotSignedIn);
}

}  // namespace
}  // namespace sandbox
