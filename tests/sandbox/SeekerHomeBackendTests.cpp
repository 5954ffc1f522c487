/*
 * Checks what the home tab receives from the demo backend and that it follows the changes a
 * company makes. Requests go through the fixture's signed-in call and come back as JSON, with "1"
 * in status for success, "0" for a refusal, and the records in userInfo. The test of the
 * recommended positions reads as the seeker, writes as the company and reads again, so its steps
 * build on each other and must keep their order.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

// The seeker's home tab as the demo data answers it.
class SeekerHomeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // Sends no form fields, so requests that need some go to signedInCall directly. The default
    // account is the seeker's; the company's tests name 561207 instead.
    nlohmann::json call(const std::string& root, const std::string& action, const std::string& userId = "238514",
                        const std::string& password = "demo123") {
        return signedInCall(root, action, {}, userId, password);
    }
};

TEST_F(SeekerHomeBackendTest, TheHomeHasThreePagesTilesAndTenRecommendedPositionsForSeekersAndVisitors) {
    for (const auto& [userId, password] : {std::pair{"238514", "demo123"}, std::pair{"69135588", "908172k"}}) {
        SCOPED_TRACE(userId);
        auto answer = call("home", "HomeContacts/GetPersonalHomeInfo", userId, password);
        ASSERT_TRUE(answer.is_object());
        ASSERT_EQ(answer["status"], "1");
        // The home record is the last element of userInfo. Checking the type first stops the test
        // with a clear failure, where back() on a null would throw.
        ASSERT_TRUE(answer["userInfo"].is_array());
        const auto& home = answer["userInfo"].back();
        ASSERT_EQ(home["paList"].size(), 3u);
        for (const auto& page : home["paList"]) {
            SCOPED_TRACE(page.dump());
            EXPECT_FALSE(page["publicType"].get<std::string>().empty());
            EXPECT_FALSE(page["url"].get<std::string>().empty());
            auto image = served(page["paPath"].get<std::string>());
            ASSERT_TRUE(image);
            // A PNG file starts with the byte 0x89 followed by the letters PNG, so the three
            // characters from offset 1 tell an image from an error page.
            EXPECT_EQ(image->substr(1, 3), "PNG");
        }
        EXPECT_EQ(home["hotList"].size(), 3u);
        for (const auto& tile : home["hotList"]) EXPECT_TRUE(served(tile["Path"].get<std::string>()));
        ASSERT_EQ(home["popList"].size(), 10u);
        for (const auto& position : home["popList"]) {
            EXPECT_FALSE(position["ID"].get<std::string>().empty());
            EXPECT_FALSE(position["CompanyName"].get<std::string>().empty());
            // Either value passes; what matters is that the field is there for each position.
            EXPECT_TRUE(position.contains("IsCollect"));
        }
    }
}

// The recommended positions are the search's first ten newest first, whatever moves them there: a
// company refreshing an older position brings it to the front, closing it takes it out.
TEST_F(SeekerHomeBackendTest, TheRecommendedPositionsAreTheSearchsNewestAndFollowTheCompanysChanges) {
    // Keeps the order of the items, because the comparisons below are about order as much as
    // content. An item without an ID becomes an empty string instead of throwing.
    const auto ids = [](const nlohmann::json& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.value("ID", ""));
        return out;
    };
    // The fields travel as request headers. Their values are encoded with requestForm while the
    // names stay plain.
    const auto form = [](const std::vector<std::pair<std::string, std::string>>& values) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
        return headers;
    };
    // Asks the server anew on each use, so calling it after a change shows the new state. The ids
    // are copied out before the temporary answer is destroyed.
    const auto home = [&] {
        return ids(call("home", "HomeContacts/GetPersonalHomeInfo")["userInfo"].back()["popList"]);
    };
    // Page 1 with a size of 10 matches the ten positions of the home, so the two lists can be
    // compared whole.
    const auto newest = [&] {
        return ids(signedInCall("center", "MemberContacts/SearchJobOffersMore",
                                form({{"SearchType", "3"},
                                      {"OperateType", "more"},
                                      {"CreateDateTime", ""},
                                      {"PageIndex", "1"},
                                      {"PageSize", "10"}}))["userInfo"]);
    };
    // Acts as the company 561207 and hands back just the status, which is all the steps below
    // need.
    const auto company = [&](const std::string& action,
                             const std::vector<std::pair<std::string, std::string>>& values) {
        return signedInCall("center", "MemberContacts/" + action, form(values), "561207",
                            "demo123")["status"];
    };
    const auto before = home();
    ASSERT_EQ(before.size(), 10u);
    EXPECT_EQ(before, newest());

    // The demo company's brand planner, published days before the newest.
    const std::string planner = "810049";
    // The planner must be missing at first; otherwise its appearance in the list later would not
    // prove that the refresh put it there.
    ASSERT_EQ(std::count(before.begin(), before.end(), planner), 0);
    ASSERT_EQ(company("UpdateJobUp", {{"PositionManagementId", planner}}), "1");
    const auto refreshed = home();
    ASSERT_EQ(refreshed.size(), 10u);
    EXPECT_EQ(refreshed.front(), planner);
    // The planner pushes the rest down by one and the tenth falls off: places 2 to 10 now equal
    // places 1 to 9 of before. The size checks above keep this iterator arithmetic in range. The
    // parentheses matter, since braces would build a vector of two iterators.
    EXPECT_EQ(std::vector(refreshed.begin() + 1, refreshed.end()),
              std::vector(before.begin(), before.end() - 1));
    EXPECT_EQ(refreshed, newest());

    // With the planner closed, the nine others move up and the former tenth returns, so the list
    // must equal the first reading exactly.
    ASSERT_EQ(company("StopOrOpenJobOffers", {{"ID", planner}, {"PostStatus", "2"}}), "1");
    EXPECT_EQ(home(), before);
}

TEST_F(SeekerHomeBackendTest, TheObjectiveIsTheResumesPositionAndOnlyAResumeCanBeRefreshed) {
    auto objective = call("center", "MemberContacts/GetCareerObjective");
    ASSERT_EQ(objective["status"], "1");
    EXPECT_EQ(objective["userInfo"].front()["Position"], "珠宝设计师");
    EXPECT_EQ(call("center", "MemberContacts/UpdatePersonalResume")["status"], "1");

    // The company has no resume.
    EXPECT_EQ(call("center", "MemberContacts/GetCareerObjective", "561207")["status"], "0");
    // Kept in a variable because two fields are read from the same answer: the refusal must carry
    // a text as well as the status "0".
    auto refused = call("center", "MemberContacts/UpdatePersonalResume", "561207");
    EXPECT_EQ(refused["status"], "0");
    EXPECT_FALSE(refused["message"].get<std::string>().empty());
}

}  // namespace
}  // namespace sandbox
