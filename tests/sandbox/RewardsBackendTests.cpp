/*
 * Sends requests to a demo backend on the loopback and checks the point histories, the lottery and
 * the activity texts it answers. The fixture ties the backend's clock to now_, so a test chooses
 * the day by changing that one number. Requests go out through call, which signs in as the demo
 * seeker unless told otherwise; page and draw are built on it. A draw changes the world it runs
 * in, so within a test the order of draws, clock changes and record checks matters.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kSeeker;

// The rewards of the demo world: the histories agree with the demo seeker's account, the lottery
// draws only for its signed-in caller and at most three times a day, and its wins come back in
// the records.
class RewardsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The callback reads now_ at each call instead of capturing its value, so a later change of
    // now_ moves the backend's day without a restart. The member is atomic because the callback
    // may run on a server thread while the test thread writes it.
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }
    // A wrong password is how the tests play a caller who is not signed in; the user id stays
    // valid in those cases.
    nlohmann::json call(const char* root, const std::string& action, const httplib::Headers& values = {},
                        const std::string& userId = kSeeker, const std::string& password = "demo123") {
        return signedInCall(root, action, values, userId, password);
    }
    // Pages count from 1, so index 3 with size 10 asks for records 21 to 30. The company's call
    // relies on the same default password as the seeker's.
    nlohmann::json page(const char* root, const std::string& action, int index, int size,
                        const std::string& userId = kSeeker) {
        return call(root, action,
                    {{"operateType", testing::requestForm("more")},
                     {"createDateTime", ""},
                     {"pageIndex", testing::requestForm(std::to_string(index))},
                     {"pageSize", testing::requestForm(std::to_string(size))}},
                    userId);
    }
    // Each successful call uses up one of the seeker's three draws for the day that now_ falls on.
    nlohmann::json draw(const std::string& password = "demo123") {
        return call("home", "LotteryContacts/StartSweepstakes", {}, kSeeker, password);
    }

    // 2026-12-15 10:00 in Shanghai.
    std::atomic<int64_t> now_{1797300000000LL};
};

// Walks each history to its end in pages of 50 and adds up the signed amounts, which ties three
// things together: the count in the head, the rows really delivered and the account's balance.
TEST_F(RewardsBackendTest, HistoriesPageTheDemoSeekersMovementsWhichSumToItsAccount) {
    struct Case {
        const char* action;
        const char* kindKey;
        const char* pointsKey;
        std::size_t length;
        long total;  // the account's Wealth and Experience
    };
    // 102 records arrive as pages of 50, 50 and 2, and 108 as 50, 50 and 8. A change to the seeded
    // histories has to be carried into the length and the total here.
    const Case cases[] = {
        {"MemberContacts/GetMyGoldInfo", "GoldType", "goldNums", 102, 115},
        {"MemberContacts/GetMyExperienceInfo", "OperateType", "expNums", 108, 416},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        long sum = 0;
        std::set<std::string> times;
        // Sorts after any time text that starts with a present-day year, so the very first row
        // passes the "less than" check. It is set once per history, not per page, so the order is
        // also checked across page borders.
        std::string previous = "9999";
        for (int index = 1;; ++index) {
            const auto answer = page("center", c.action, index, 50);
            ASSERT_EQ(answer["status"], "1");
            EXPECT_EQ(answer["count"], c.length);
            EXPECT_EQ(answer["userName"], "林晓雨");
            EXPECT_EQ(answer["levelId"], "3");
            EXPECT_EQ(answer["levelName"], "银匠学徒");
            EXPECT_EQ(answer[c.pointsKey], std::to_string(c.total));
            EXPECT_NE(answer.value("headPortraitPath", ""), "");
            for (const auto& row : answer["userInfo"]) {
                EXPECT_FALSE(row.value(c.kindKey, "").empty());
                const std::string amount = row.value("InOrOut", "");
                // Has to stop the test on an empty amount, because the lines below read its first
                // character and std::stol throws on text without a number. std::stol accepts a
                // leading plus as well as a minus.
                ASSERT_FALSE(amount.empty());
                EXPECT_TRUE(amount[0] == '+' || amount[0] == '-') << amount;
                sum += std::stol(amount);
                times.insert(row.value("CreateDateTime", ""));
                // Newest first, whichever way the data gives a record's time.
                EXPECT_LT(row.value("CreateDateTime", ""), previous);
                previous = row.value("CreateDateTime", "");
            }
            // A short page ends the walk. For 102 records the expected last index is (102 + 49) /
            // 50 = 3. A length divisible by 50 would end on an extra empty page, one beyond what
            // this formula gives.
            if (answer["userInfo"].size() < 50) {
                EXPECT_EQ(index, int((c.length + 49) / 50));
                break;
            }
        }
        EXPECT_EQ(sum, c.total);
        // The set drops duplicates, so equal sizes mean that no two records share a time.
        EXPECT_EQ(times.size(), c.length);
    }
    const auto experience = page("center", "MemberContacts/GetMyExperienceInfo", 1, 50);
    EXPECT_EQ(experience["nextExpNums"], "600");
    // The company has no history: its head fields and an empty list.
    const auto company = page("center", "MemberContacts/GetMyGoldInfo", 1, 50, kCompany);
    ASSERT_EQ(company["status"], "1");
    EXPECT_EQ(company["count"], 0);
    EXPECT_TRUE(company["userInfo"].empty());
    EXPECT_EQ(company["goldNums"], "2600");
}

TEST_F(RewardsBackendTest, OnlyTheSignedInCallerReadsAndDraws) {
    for (const char* action : {"MemberContacts/GetMyGoldInfo", "MemberContacts/GetMyExperienceInfo"})
        EXPECT_EQ(call("center", action, {}, kSeeker, "wrong")["status"], "0") << action;
    for (const char* action : {"LotteryContacts/StartSweepstakes", "LotteryContacts/GetMyWinningDetails"})
        EXPECT_EQ(call("home", action, {}, kSeeker, "wrong")["status"], "0") << action;
    // Read after the refused draw above, so it also shows that the refusal added no record: the
    // seeded 22 wins are still all there are.
    EXPECT_EQ(call("home", "LotteryContacts/GetMyWinningDetails")["count"], 22);
}

TEST_F(RewardsBackendTest, EightPrizesWithPicturesOnTheLoopback) {
    const auto answer = call("home", "LotteryContacts/GetLotteryPrizeList");
    ASSERT_EQ(answer["status"], "1");
    ASSERT_EQ(answer["userInfo"].size(), 8u);
    for (const auto& prize : answer["userInfo"]) {
        const auto picture = served(prize.value("MaterialURL", ""));
        ASSERT_TRUE(picture.has_value()) << prize.dump();
        // A PNG file starts with one non-text byte followed by these three letters, hence the
        // offset of 1.
        EXPECT_EQ(picture->substr(1, 3), "PNG");
    }
}

// Starts from the fixture's fresh world, with no draw used yet and 22 wins already on record.
TEST_F(RewardsBackendTest, ThreeDrawsADayEachRecordedAsTheNewestWin) {
    std::set<std::string> prizeNames;
    const auto list = call("home", "LotteryContacts/GetLotteryPrizeList");
    for (const auto& prize : list["userInfo"]) prizeNames.insert(prize.value("PrizeName", ""));
    std::vector<nlohmann::json> won;
    for (int i = 0; i < 3; ++i) {
        const auto answer = draw();
        ASSERT_EQ(answer["status"], "1") << i;
        // Guards the back() below, which needs a non-empty list.
        ASSERT_EQ(answer["userInfo"].size(), 1u);
        const auto& prize = answer["userInfo"].back();
        EXPECT_TRUE(prizeNames.count(prize.value("PrizeName", ""))) << prize.dump();
        EXPECT_FALSE(prize.value("ID", "").empty());
        EXPECT_TRUE(served(prize.value("MeedURL", "")).has_value());
        won.push_back(prize);
    }
    // The clock has not moved, so this is the fourth draw of the same day. The refusal must tell
    // the caller to come back tomorrow, which is the word looked for.
    const auto fourth = draw();
    EXPECT_EQ(fourth["status"], "0");
    EXPECT_NE(fourth.value("message", "").find("明天"), std::string::npos);

    const auto records = page("home", "LotteryContacts/GetMyWinningDetails", 1, 10);
    // The 22 seeded wins plus the three just drawn.
    EXPECT_EQ(records["count"], 25);
    ASSERT_EQ(records["userInfo"].size(), 10u);
    // Records come newest first while won is in drawing order, so row 0 matches won[2], row 1
    // matches won[1] and row 2 matches won[0].
    for (int i = 0; i < 3; ++i) {
        const auto& row = records["userInfo"][i];
        EXPECT_EQ(row["PrizeName"], won[2 - i]["PrizeName"]);
        EXPECT_EQ(row["IsHandOut"], "False");
        EXPECT_FALSE(row.value("WinningCode", "").empty());
    }
    // With 25 records in pages of 10, the third page holds the last five.
    EXPECT_EQ(page("home", "LotteryContacts/GetMyWinningDetails", 3, 10)["userInfo"].size(), 5u);

    // The next day the draws come back.
    now_ += 24LL * 60 * 60 * 1000;
    EXPECT_EQ(draw()["status"], "1");
}

// Compares the day's three draws in two separately loaded worlds. Both read the same now_, so the
// clock cannot be what makes them differ.
TEST_F(RewardsBackendTest, TheSeedDecidesTheDraws) {
    // Spends the whole daily allowance of whichever world port_ points at, so it can run only once
    // per world and day.
    auto drawNames = [this] {
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) names.push_back(draw()["userInfo"].back().value("PrizeName", ""));
        return names;
    };
    const auto first = drawNames();
    // The same data in a second world draws the same prizes.
    DemoBackend again(kqx::testing::demoDataFolder());
    ASSERT_TRUE(again.load());
    again.setClock([this] { return now_.load(); });
    // Declared after the world installed into it, so it is destroyed first and its handlers do not
    // outlive that world.
    BackendServer second{BackendServer::Options{}};
    again.install(second);
    // The request helpers follow port_, so swapping it sends the same draws to the second world.
    // The old value is put back so that the fixture again refers to its own server.
    const int firstWorld = port_;
    port_ = second.start();
    ASSERT_GT(port_, 0);
    const auto repeated = drawNames();
    port_ = firstWorld;
    second.stop();
    EXPECT_EQ(first, repeated);
}

TEST_F(RewardsBackendTest, RecommendationStandingAndRules) {
    const auto signedIn = call("home", "LotteryContacts/GetRecommendedInfo");
    ASSERT_EQ(signedIn["status"], "1");
    const auto& record = signedIn["userInfo"].back();
    EXPECT_EQ(record["ActivityID"], "3");
    EXPECT_EQ(record["SelfSeq"], "5");
    EXPECT_EQ(record["top3ActivityWinnersList"].size(), 3u);
    EXPECT_FALSE(record["activityPrizeInfoList"].empty());
    // A failed sign-in still gets a record here, unlike the histories and draws, but with no
    // recommendations of the caller's own.
    const auto stranger = call("home", "LotteryContacts/GetRecommendedInfo", {}, kSeeker, "wrong");
    EXPECT_EQ(stranger["userInfo"].back()["SelfRecommendCount"], "0");

    struct Case {
        const char* activity;
        const char* status;
        const char* title;
    };
    // The last case is an activity without rules: its null title marks that only the status is
    // checked.
    const Case cases[] = {
        {"-1", "1", "宽桥轩抽奖活动规则"}, {"3", "1", "推荐有奖活动规则"}, {"0", "0", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        const auto rules = call("home", "LotteryContacts/GetActivityRuleDetails",
                                {{"activityID", testing::requestForm(c.activity)}});
        EXPECT_EQ(rules["status"], c.status);
        // Also keeps the null title out of the comparison below.
        if (!c.title) continue;
        EXPECT_EQ(rules["userInfo"].back()["Title"], c.title);
        // The lines travel as "$@$" marks, which the app's reading turns into line breaks.
        EXPECT_NE(rules["userInfo"].back().value("Content", "").find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace sandbox
