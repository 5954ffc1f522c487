// The demo backend's follow and fan lists and blocked users against the checked-in demo data,
// on a test clock: what the demo seeker's lists hold, how they page, and that they read the
// same follow and shield state as the actions that change it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendText.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::kCompany;
using sandbox::testing::kSeeker;
using sandbox::testing::requestForm;
using Values = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kFollows = "GetMyAttentionUserInfo";
constexpr const char* kFans = "GetMyFansUserInfo";
constexpr const char* kShields = "GetDynamicShield";

class CommunityFollowBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The demo asks this function for the time whenever it needs it, so a change to now_ takes
    // effect on the next request. The lambda holds the fixture's this, so the clock may be used
    // only while the fixture lives.
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }
    // Each value travels as a request header of its own, encoded by requestForm, and not in a
    // body. The call is signed in as userId, the seeker unless a test names another user.
    nlohmann::json act(const std::string& action, const Values& values, const std::string& userId = kSeeker) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        return signedInCall("community", "CommunityContacts/" + action, headers, userId);
    }
    // The owner is the user whose list is asked for, the viewer the one who signs in, and they may
    // differ: isAttention in the rows tells the viewer's relation, not the owner's. An empty
    // anchor asks for a first page; later pages pass the timeFlag which that page gave.
    nlohmann::json list(const char* action, const std::string& owner, const std::string& type,
                        const std::string& page = "1", const std::string& anchor = "",
                        const std::string& viewer = kSeeker) {
        return act(action,
                   {{"dynamicOwnerUserId", owner},
                    {"userType", type},
                    {"OperateType", "more"},
                    {"CreateDateTime", anchor},
                    {"PageIndex", page},
                    {"PageSize", "20"}},
                   viewer);
    }
    // No owner is sent: the list belongs to the signed-in user, which is the seeker through
    // act()'s default.
    nlohmann::json shields(const std::string& page = "1", const std::string& anchor = "") {
        return act(
            kShields,
            {{"OperateType", "more"}, {"CreateDateTime", anchor}, {"PageIndex", page}, {"PageSize", "20"}});
    }
    // The listed users' ids, in order (the fans' or the followed users').
    static std::vector<std::string> ids(const nlohmann::json& answer, const char* key) {
        // The answer is const, so operator[] cannot add a missing key: userInfo and the key must
        // be there. Use this only on answers known to hold a list.
        std::vector<std::string> listed;
        for (const auto& row : answer["userInfo"]) listed.push_back(row[key]);
        return listed;
    }
    void advance(int64_t millis) { now_ += millis; }

    // In milliseconds, so advance(60 * 1000) moves the demo on by one minute. It stands still
    // between calls to advance(). It is atomic so that it can be read by another thread than the
    // one that moves it.
    std::atomic<int64_t> now_{1796000000000};
};

TEST_F(CommunityFollowBackendTest, TheSeekersListsAgreeWithItsAccountCounts) {
    struct Case {
        const char* name;
        const char* action;
        const char* type;
        std::size_t rows;   // every row of the list: the answer's count
        std::size_t users;  // distinct users
        std::size_t mutual;
    };
    // The 23 rows of fans are more than one page of 20, so that case needs the second page: 20
    // rows, then 3. The distinct users add up to 8 + 4 = 12 follows and 22 + 3 = 25 fans, the
    // numbers compared with the account below.
    const Case cases[] = {
        {"followed persons", kFollows, "0", 8, 8, 5},
        {"followed companies", kFollows, "1", 4, 4, 1},
        {"fans who are persons, one follow held twice", kFans, "0", 23, 22, 5},
        {"fans that are companies", kFans, "1", 3, 3, 1},
    };
    std::size_t follows = 0, fans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts are compared, not the pointers. The kind of list decides which id field names
        // the listed user; the other field must be empty.
        const bool fanList = std::string(c.action) == kFans;
        const char* idKey = fanList ? "fansId" : "attentionId";
        const auto first = list(c.action, kSeeker, c.type);
        ASSERT_EQ(first["status"], "1") << first.dump();
        EXPECT_EQ(first["count"], c.rows);
        EXPECT_FALSE(first["timeFlag"].get<std::string>().empty());
        nlohmann::json rows = first["userInfo"];
        EXPECT_EQ(rows.size(), std::min<std::size_t>(c.rows, 20));
        // The second page is asked for even when the first held everything. For a list of 8 it
        // must add nothing, or the row total below would no longer be 8.
        const auto second = list(c.action, kSeeker, c.type, "2", first["timeFlag"]);
        for (const auto& row : second["userInfo"]) rows.push_back(row);
        ASSERT_EQ(rows.size(), c.rows);
        std::set<std::string> users;
        std::size_t mutual = 0;
        for (const auto& row : rows) {
            const std::string id = row[idKey];
            EXPECT_EQ(row[fanList ? "attentionId" : "fansId"], "");
            EXPECT_EQ(row["id"], std::stol(id));
            EXPECT_FALSE(row["userName"].get<std::string>().empty()) << id;
            // Every followed user is followed; a fan is followed back or not.
            if (!fanList) EXPECT_NE(row["isAttention"], "1") << id;
            // insert().second is true only for the first row of a user, so a follow held twice
            // cannot count as mutual twice. The insert has to stand left of &&, since users must
            // also receive those whose state is not "3".
            mutual += users.insert(id).second && row["isAttention"] == "3";
        }
        EXPECT_EQ(users.size(), c.users);
        EXPECT_EQ(mutual, c.mutual);
        (fanList ? fans : follows) += users.size();
    }
    std::ifstream file(kqx::testing::demoDataFolder() + "/accounts.json");
    // With exceptions switched off, a file that is absent or not JSON gives a discarded value,
    // which the is_object() check turns into a plain failure.
    const auto accounts = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(accounts.is_object());
    for (const auto& account : accounts["accounts"]) {
        if (account["record"]["UserId"] != kSeeker) continue;
        EXPECT_EQ(account["record"]["AttentionNum"], follows);
        // The account holds the number of distinct users, 25, and not the 26 rows of the two fan
        // lists.
        EXPECT_EQ(account["record"]["FansNum"], fans);
    }
}

TEST_F(CommunityFollowBackendTest, AFollowHeldTwiceGivesTwoRowsOfOneIdWithOneState) {
    const auto fans = list(kFans, kSeeker, "0");
    int twice = 0;
    for (const auto& row : fans["userInfo"]) {
        if (row["fansId"] != "238611") continue;
        // Only the first page is read, so both rows have to be among its 20.
        ++twice;
        EXPECT_EQ(row["id"], 238611);
        EXPECT_EQ(row["isAttention"], "1");
    }
    EXPECT_EQ(twice, 2);
    // Following back changes both rows; the follow list of that fan shows the seeker twice.
    ASSERT_EQ(act("AddOrDelAttention", {{"AttentionId", "238611"}, {"AttentionType", "1"}})["isAttention"],
              "3");
    const auto after = list(kFans, kSeeker, "0");
    for (const auto& row : after["userInfo"])
        if (row["fansId"] == "238611") EXPECT_EQ(row["isAttention"], "3");
    // The same doubled follow from its other end: the fan is now the owner, and the seeker is the
    // user it follows.
    const auto theirs = list(kFollows, "238611", "0");
    EXPECT_EQ(ids(theirs, "attentionId"), (std::vector<std::string>{kSeeker, kSeeker}));
    // Seen by the seeker: its own rows carry no relation.
    EXPECT_EQ(theirs["userInfo"][0]["isAttention"], "0");
}

TEST_F(CommunityFollowBackendTest, FollowsMadeAfterTheFirstPageWaitForTheNextFirstPage) {
    const auto first = list(kFollows, kSeeker, "0");
    const std::string anchor = first["timeFlag"];
    // The new follow must be later than the anchor, or it would belong to the old first page.
    advance(60 * 1000);
    ASSERT_EQ(act("AddOrDelAttention", {{"AttentionId", "238620"}, {"AttentionType", "1"}})["status"], "1");
    // Page 1 asked again on the old anchor: the same rows, the total counts the new one.
    const auto again = list(kFollows, kSeeker, "0", "1", anchor);
    EXPECT_EQ(ids(again, "attentionId"), ids(first, "attentionId"));
    // The count does not heed the anchor: 8 rows come back, while the count is 8 + 1 = 9.
    EXPECT_EQ(again["count"], 9);
    // A new first page leads with it; unfollowing takes it out.
    const auto fresh = list(kFollows, kSeeker, "0");
    EXPECT_EQ(fresh["userInfo"][0]["attentionId"], "238620");
    EXPECT_EQ(fresh["userInfo"][0]["isAttention"], "3");
    // The relation falls from "3" to "1" and not to nothing, because 238620 still follows the
    // seeker.
    ASSERT_EQ(act("AddOrDelAttention", {{"AttentionId", "238620"}, {"AttentionType", "0"}})["isAttention"],
              "1");
    EXPECT_EQ(list(kFollows, kSeeker, "0")["count"], 8);
    // Another viewer sees its own relation to the same users.
    const auto seenByCompany = list(kFollows, kSeeker, "1", "1", "", kCompany);
    ASSERT_EQ(seenByCompany["userInfo"].size(), 4u);
    // To the seeker these companies are followed, and the first test shows that such rows never
    // carry "1" for her. The company follows none of them, so the same rows change with the
    // viewer.
    for (const auto& row : seenByCompany["userInfo"]) EXPECT_EQ(row["isAttention"], "1");
}

TEST_F(CommunityFollowBackendTest, BlockedUsersComeNewestFirstAndGoWhenLifted) {
    const auto first = shields();
    ASSERT_EQ(first["status"], "1") << first.dump();
    EXPECT_EQ(ids(first, "userId"), (std::vector<std::string>{"238626", "238627", "238628"}));
    EXPECT_EQ(first["userInfo"][0]["userName"], "许子豪");
    EXPECT_FALSE(first["userInfo"][0]["signature"].get<std::string>().empty());
    // The time must be text that localMillis can read back; it gives an empty optional for text it
    // cannot read.
    EXPECT_TRUE(localMillis(first["userInfo"][0]["createDateTime"].get<std::string>()).has_value());
    // A later page past the end is an empty page, not a refusal.
    const auto past = shields("2", first["timeFlag"]);
    EXPECT_EQ(past["status"], "1");
    EXPECT_TRUE(past["userInfo"].empty());

    ASSERT_EQ(act("ShieldAttention", {{"ShieldUserId", "238627"}, {"ShieldType", "0"}})["status"], "1");
    EXPECT_EQ(ids(shields(), "userId"), (std::vector<std::string>{"238626", "238628"}));
    // Without this step the new block would not be later than the two still in force, and the
    // order checked next would not be settled by time.
    advance(60 * 1000);
    ASSERT_EQ(act("ShieldAttention", {{"ShieldUserId", "238627"}, {"ShieldType", "1"}})["status"], "1");
    // 238627 was in the middle and now leads: blocking again counts from the new time, not from
    // the first block.
    EXPECT_EQ(ids(shields(), "userId"), (std::vector<std::string>{"238627", "238626", "238628"}));

    for (const char* id : {"238626", "238627", "238628"})
        act("ShieldAttention", {{"ShieldUserId", id}, {"ShieldType", "0"}});
    // With nobody blocked, the first page is answered with status "0" and a message. That differs
    // from page 2 above, past the end of a list that has rows, which gave "1" and no rows.
    const auto none = shields();
    EXPECT_EQ(none["status"], "0");
    EXPECT_EQ(none["message"], "没有屏蔽的用户");
}

TEST_F(CommunityFollowBackendTest, UnreadableQuestionsAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        nlohmann::json answer;
    };
    // The requests are sent while this array is being filled, before the loop starts. Each case
    // differs from a readable question in one value, so the refusal can be put down to that value.
    const Case cases[] = {
        {"unknown owner", list(kFollows, "1", "0")},
        {"unknown user type", list(kFans, kSeeker, "2")},
        {"page 0", list(kFans, kSeeker, "0", "0")},
        {"an anchor that is no time", list(kFollows, kSeeker, "0", "2", "yesterday")},
        {"blocked users, page \"x\"", shields("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer["status"], "0");
        EXPECT_FALSE(c.answer["message"].get<std::string>().empty());
    }
}

}  // namespace
}  // namespace sandbox
