// The demo backend's favourite positions and read counts against the checked-in demo data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kCompany;
using testing::kNonce;
using testing::kSeeker;

// Drives the demo backend over loopback HTTP as a client would, and checks what collecting,
// removing and counting reads do to a user's favourites. Requests go through call(), which encodes
// the headers and decodes the answer; page() and everyFavourite() build on it to read the list
// back. Tests that change something compare the list before and after, so the order of their calls
// matters. The port comes from the base fixture.
class FavouritesBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // Identity and parameters travel as encoded headers with an empty body, and a new client is
    // made per call, so a test can switch user or password simply by argument.
    nlohmann::json call(const std::string& action, const Values& values, const std::string& userId = kSeeker,
                        const std::string& password = "demo123") {
        httplib::Headers headers = {{"userId", requestForm(userId + "|" + kNonce)}};
        // An empty password leaves the userPwd header out altogether, which differs from sending a
        // wrong one.
        if (!password.empty()) headers.emplace("userPwd", requestForm(password));
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/MemberContacts/" + action, headers, "", "text/plain");
        // A failed transfer and an undecodable body both end as JSON null, so the status check of
        // the caller fails instead of an exception ending the test here.
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    // Pages count from 1; index 0 is refused, as the last test checks.
    nlohmann::json page(int index, const std::string& userId = kSeeker) {
        return call("MyCollectionJobs", {{"OperateType", "more"},
                                         {"CreateDateTime", ""},
                                         {"PageIndex", std::to_string(index)},
                                         {"PageSize", "20"}},
                    userId);
    }

    // Every favourite, page by page until a short page.
    std::vector<nlohmann::json> everyFavourite(const std::string& userId = kSeeker) {
        std::vector<nlohmann::json> items;
        // The bound ends the loop after 19 pages, 380 items, even if the backend kept answering
        // with full pages.
        for (int index = 1; index < 20; ++index) {
            auto answer = page(index, userId);
            EXPECT_EQ(answer["status"], "1");
            for (const auto& item : answer["userInfo"]) items.push_back(item);
            // A short page is the last one. With 25 favourites the second page holds 5 and ends
            // the loop; with exactly 40 a third, empty page does.
            if (answer["userInfo"].size() < 20) break;
        }
        return items;
    }

    static std::vector<std::string> idsOf(const std::vector<nlohmann::json>& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) ids.push_back(item["ID"].get<std::string>());
        return ids;
    }
};

TEST_F(FavouritesBackendTest, TheDemoSeekerHasMoreThanAPageOfFavouritesLatestFirst) {
    const auto first = page(1);
    ASSERT_EQ(first["status"], "1");
    ASSERT_EQ(first["userInfo"].size(), 20u);
    const auto all = everyFavourite();
    ASSERT_GE(all.size(), 25u);
    // Count is the total over all pages, not the 20 items of this one.
    EXPECT_EQ(first["Count"], all.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& item = all[i];
        SCOPED_TRACE(item.dump());
        EXPECT_TRUE(ids.insert(item["ID"].get<std::string>()).second);
        EXPECT_EQ(item["IsCollect"], "True");
        EXPECT_FALSE(item["PostName"].get<std::string>().empty());
        EXPECT_FALSE(item["CompanyName"].get<std::string>().empty());
        EXPECT_EQ(item["ApplyCreateDateTime"].get<std::string>().size(), 16u);
        // The times compare as text, and equal neighbours are allowed.
        if (i > 0) EXPECT_GE(all[i - 1]["ApplyCreateDateTime"], item["ApplyCreateDateTime"]);
    }
    // Past the end: an accepted empty page.
    const auto beyond = page(static_cast<int>(all.size() / 20) + 2);
    // With 25 favourites the index is 25 / 20 + 2 = 3, the first page after the last item; with 40
    // it is 4, one further still.
    EXPECT_EQ(beyond["status"], "1");
    EXPECT_TRUE(beyond["userInfo"].empty());
    // Other users start without favourites.
    EXPECT_TRUE(everyFavourite(kCompany).empty());
}

TEST_F(FavouritesBackendTest, CollectingAndRemovingChangeTheListAndTheMarks) {
    const auto before = idsOf(everyFavourite());
    ASSERT_FALSE(before.empty());
    // A position not among the favourites yet.
    std::string fresh;
    // Takes the lowest id in the range that is not yet collected, so the test does not depend on
    // which positions the demo data marks.
    for (int id = 810001; id < 810300 && fresh.empty(); ++id) {
        if (std::find(before.begin(), before.end(), std::to_string(id)) == before.end()) fresh = std::to_string(id);
    }
    ASSERT_EQ(call("CollectionJobs", {{"PositionManagementId", fresh}})["status"], "1");
    auto now = idsOf(everyFavourite());
    ASSERT_EQ(now.size(), before.size() + 1);
    EXPECT_EQ(now.front(), fresh);

    // Taken from the list read before collecting, so it cannot be the position just added.
    const std::string removed = before[3];
    const auto answer = call("DelMyCollectionJobs", {{"PositionManagementId", removed}});
    EXPECT_EQ(answer["status"], "1");
    now = idsOf(everyFavourite());
    EXPECT_EQ(std::count(now.begin(), now.end(), removed), 0);
    // One added and one removed bring the size back to where it began.
    EXPECT_EQ(now.size(), before.size());

    // A position already removed and an id never collected get the same message; an empty id gets
    // its own.
    const std::pair<std::string, const char*> refused[] = {
        {removed, "该职位不在您的收藏中"},
        {"999999", "该职位不在您的收藏中"},
        {"", "请选择您要取消收藏的职位"},
    };
    for (const auto& [id, message] : refused) {
        SCOPED_TRACE(id);
        const auto again = call("DelMyCollectionJobs", {{"PositionManagementId", id}});
        EXPECT_EQ(again["status"], "0");
        EXPECT_EQ(again["message"], message);
    }
    EXPECT_EQ(idsOf(everyFavourite()).size(), before.size());
}

TEST_F(FavouritesBackendTest, ReadCountsGrowPerPositionAndRefuseUnknownOnes) {
    // The answer carries the count with this call included, so the first call must give 1 and the
    // second 2.
    for (int expected = 1; expected <= 2; ++expected) {
        const auto answer = call("UpdateJobOffersReadCount", {{"PositionManagementId", "810001"}});
        ASSERT_EQ(answer["status"], "1");
        EXPECT_EQ(answer["userInfo"].back()["ReadCount"], expected);
    }
    // Still 1 after two reads of 810001: each position has its own count.
    EXPECT_EQ(call("UpdateJobOffersReadCount", {{"PositionManagementId", "810002"}})["userInfo"].back()["ReadCount"],
              1);
    const auto unknown = call("UpdateJobOffersReadCount", {{"PositionManagementId", "999999"}});
    EXPECT_EQ(unknown["status"], "0");
    EXPECT_EQ(unknown["message"], "职位不存在或已下架");
}

TEST_F(FavouritesBackendTest, SignedOutCallsAreRefusedAndChangeNothing) {
    // Read with the right password, as is the closing comparison, so only the refused calls in
    // between could change the number.
    const size_t favourites = everyFavourite().size();
    const std::pair<const char*, Values> actions[] = {
        {"MyCollectionJobs", {{"PageIndex", "1"}, {"PageSize", "20"}}},
        {"DelMyCollectionJobs", {{"PositionManagementId", "810004"}}},
        {"UpdateJobOffersReadCount", {{"PositionManagementId", "810004"}}},
    };
    for (const auto& [action, values] : actions) {
        SCOPED_TRACE(action);
        const auto answer = call(action, values, kSeeker, "wrong1");
        EXPECT_EQ(answer["status"], "0");
        EXPECT_EQ(answer["message"], "用户验证失败");
    }
    EXPECT_EQ(everyFavourite().size(), favourites);
    EXPECT_EQ(page(0)["status"], "0");
}

}  // namespace
}  // namespace sandbox
