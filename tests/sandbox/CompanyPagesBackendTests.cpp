// The demo backend's company pages against the checked-in demo data.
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

using testing::kNonce;
using testing::kSeeker;

// Reads the recommended companies, the open positions of one company and the follow action over a
// loopback connection, as the demo seeker unless a test names another user. The helpers fill in
// each action's headers and call() turns the reply into JSON. Lists are compared with
// openPositionIds() from the test base, so the expected sizes follow the demo data. Paging depends
// on handing the first answer's timeFlag to the later pages.
class CompanyPagesBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json call(const std::string& root, const std::string& action, const Values& values,
                        const std::string& userId = kSeeker) {
        // The signed-in user travels as the id, a bar and the nonce, encoded together. The
        // password is demo123 whoever the user is, which the last follow check relies on.
        httplib::Headers headers = {{"userId", requestForm(userId + "|" + kNonce)},
                                    {"userPwd", requestForm("demo123")}};
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/" + root + "/api/" + action, headers, "", "text/plain");
        // A failed connection and a body that does not decode both become JSON null, so tests
        // assert is_object() before they read a page.
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }
    // The flag goes out as CreateDateTime: empty for the first page, then the timeFlag that page
    // returned.
    nlohmann::json companies(int page, const std::string& flag = "") {
        return call("home", "HomeContacts/ExcellentEnterpriseMore",
                    {{"OperateType", "more"}, {"CreateDateTime", flag}, {"PageIndex", std::to_string(page)},
                     {"PageSize", "20"}});
    }
    // The defaults ask for up to 200 positions on page 1, enough to take the demo company's whole
    // open list at once.
    nlohmann::json positions(const std::string& companyId, const std::string& pageSize = "200",
                             const std::string& pageIndex = "1") {
        return call("home", "HomeContacts/GetClientJobOffers",
                    {{"CompanyId", companyId},
                     {"OperateType", "more"},
                     {"CreateDateTime", ""},
                     {"PageIndex", pageIndex},
                     {"PageSize", pageSize}});
    }
    // Type "1" follows and "0" stops following; any other value, such as "2", is expected to be
    // refused.
    nlohmann::json follow(const std::string& companyId, const std::string& type) {
        return call("community", "CommunityContacts/AddOrDelAttention",
                    {{"AttentionId", companyId}, {"AttentionType", type}});
    }
};

// Forty-five companies in pages of twenty: 20, 20, 5, then a refusal that still counts them.
TEST_F(CompanyPagesBackendTest, RecommendedCompaniesPageThroughFortyFive) {
    std::vector<nlohmann::json> all;
    std::string flag;
    for (int page = 1; page <= 3; ++page) {
        const auto answer = companies(page, flag);
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["status"], "1");
        EXPECT_EQ(answer["Count"], 45);
        // With 45 companies and 20 a page, pages 1 and 2 are full and page 3 holds 45 - 40 = 5.
        EXPECT_EQ(answer["userInfo"].size(), page < 3 ? 20u : 5u);
        // Only the first answer sets the flag; pages 2, 3 and 4 then ask for the same list.
        if (flag.empty()) flag = answer["timeFlag"].get<std::string>();
        for (const auto& record : answer["userInfo"]) all.push_back(record);
    }
    // Three pages of 20 cover rows 1 to 60, so page 4 starts past the 45th company. The refusal
    // still carries Count.
    const auto past = companies(4, flag);
    EXPECT_EQ(past["status"], "0");
    EXPECT_EQ(past["Count"], 45);

    // A set drops repeats: 45 rows that leave 45 ids prove that no company shows on two pages and
    // none is lost between them.
    std::set<std::string> ids;
    for (const auto& record : all) {
        SCOPED_TRACE(record.dump());
        ids.insert(record["userId"].get<std::string>());
        EXPECT_FALSE(record["companyName"].get<std::string>().empty());
        for (const char* key : {"ellPath", "jobCount", "tel", "email", "website", "address", "companyInformation",
                                "Sequence", "StartDateTime", "EndDateTime", "Longitude", "Latitude"}) {
            EXPECT_TRUE(record.contains(key)) << key;
        }
    }
    EXPECT_EQ(ids.size(), 45u);
    // The companies that post positions come first with their own data.
    EXPECT_EQ(all[0]["userId"], "561207");
    EXPECT_EQ(all[0]["companyName"], "深圳金辉珠宝有限公司");
    // Its open positions: a closed one is not recruiting.
    EXPECT_EQ(all[0]["jobCount"], std::to_string(openPositionIds("561207").size()));
    // The company owns 100 positions, open and closed together, so a number below 100 shows that
    // the closed ones were left out of the count.
    EXPECT_LT(openPositionIds("561207").size(), 100u);
    // Every other company seeks a few people of its trade.
    for (std::size_t i = 3; i < all.size(); ++i) {
        const auto company = all[i]["userId"].get<std::string>();
        // jobCount is text in the answer; it is converted to check the range 3 to 7 and then to
        // compare it with the number of open ids.
        const int count = std::stoi(all[i]["jobCount"].get<std::string>());
        EXPECT_TRUE(count >= 3 && count <= 7) << all[i]["companyName"] << ": " << count;
        EXPECT_EQ(std::size_t(count), openPositionIds(company).size()) << all[i]["companyName"];
    }
    // The introduction's line breaks arrive as the app's decoder leaves them.
    EXPECT_NE(all[0]["companyInformation"].get<std::string>().find('\n'), std::string::npos);
}

// The answer must hold exactly the open ids: the sizes are equal and each returned id is found in
// the set. Order and page size are checked on the same company.
TEST_F(CompanyPagesBackendTest, CompanyPositionsAreItsOwnOpenOnesNewestFirstAtMostAPage) {
    const auto answer = positions("561207");
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["status"], "1");
    const auto open = openPositionIds("561207");
    ASSERT_EQ(answer["userInfo"].size(), open.size());
    // Dates are compared as text, which works because year, month and day stand in that order.
    // This start value sorts after the real dates, so the first row passes.
    std::string previous = "9999-12-31";
    for (const auto& item : answer["userInfo"]) {
        EXPECT_EQ(open.count(item["ID"].get<std::string>()), 1u) << item["ID"];
        EXPECT_EQ(item["FromCompanyId"], "561207");
        EXPECT_EQ(item["CompanyName"], "深圳金辉珠宝有限公司");
        const std::string date = item["CreateDateTime"];
        // Equal dates are allowed, since several positions may share one; only a later date after
        // an earlier one fails.
        EXPECT_LE(date, previous);
        previous = date;
    }
    // A page size below the number of open positions cuts the list to exactly that size; one above
    // it, 500, gives them all and no more.
    EXPECT_EQ(positions("561207", "30")["userInfo"].size(), 30u);
    EXPECT_EQ(positions("561207", "500")["userInfo"].size(), open.size());
    // A company of a few positions gives them, and refuses a page past them; no company at all
    // is refused.
    EXPECT_EQ(positions("564121")["status"], "1");
    // At 20 a page, page 2 starts with the 21st position, which this company does not have.
    EXPECT_EQ(positions("564121", "20", "2")["status"], "0");
    EXPECT_EQ(positions("999999")["status"], "0");
}

TEST_F(CompanyPagesBackendTest, FollowTakesKnownCompaniesAndBothDirections) {
    struct Case {
        const char* company;
        const char* type;
        const char* status;
    };
    // The rows run in order against one backend, so the repeats matter: following twice and
    // unfollowing twice both succeed. Then come an unknown company, an unknown type and an empty
    // id.
    const Case cases[] = {
        {"561207", "1", "1"}, {"561207", "1", "1"}, {"561207", "0", "1"}, {"561207", "0", "1"},
        {"999999", "1", "0"}, {"561207", "2", "0"}, {"", "1", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company) + " " + c.type);
        EXPECT_EQ(follow(c.company, c.type)["status"], c.status);
    }
    // Another user's follow needs that user's password.
    const auto stranger = call("community", "CommunityContacts/AddOrDelAttention",
                               {{"AttentionId", "561207"}, {"AttentionType", "1"}}, "238599");
    // call() sends demo123 for 238599 too, and the backend does not accept that password for this
    // user.
    EXPECT_EQ(stranger["status"], "0");
}

}  // namespace
}  // namespace sandbox
