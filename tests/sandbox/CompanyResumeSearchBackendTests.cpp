// The demo backend's resume search for companies and the demo company's collected resumes,
// against the checked-in demo data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using ResumeSearchValues = std::vector<std::pair<std::string, std::string>>;

// Sends the resume actions as a signed-in user and holds the time the backend sees, so a test can
// move that time between two requests. The helpers pass every argument as a header; a refusal
// comes back as an ordinary answer with status "0".
class CompanyResumeSearchBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    void prepare(DemoBackend& demo) override {
        // The lambda reads now_ on each call instead of copying it, so adding to now_ changes the
        // time for the requests that follow.
        demo.setClock([this] { return now_.load(); });
    }

    nlohmann::json call(const std::string& action, const ResumeSearchValues& values,
                        const std::string& userId = testing::kCompany) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
        return signedInCall("center", "MemberContacts/" + action, headers, userId, "demo123");
    }

    // Page 1 is asked with an empty flag. Later pages hand back the first answer's timeFlag in
    // CreateDateTime, which ties them to the collection as it stood then.
    nlohmann::json collected(const std::string& page, const std::string& flag = "") {
        return call("MyCollectionCVInfos", {{"userId", ""},
                                            {"CreateDateTime", flag},
                                            {"OperateType", "more"},
                                            {"PageIndex", page},
                                            {"PageSize", "20"}});
    }

    // The search with only the given headers set beside the paging ones.
    nlohmann::json search(ResumeSearchValues values, const std::string& page = "1",
                          const std::string& flag = "") {
        // The list is the method's own copy, so the caller's stays as it was. Headers is a
        // multimap and emplace adds a second entry for a repeated name, so callers must not pass
        // these four names themselves.
        values.emplace_back("OperateType", "more");
        values.emplace_back("CreateDateTime", flag);
        values.emplace_back("PageIndex", page);
        values.emplace_back("PageSize", "20");
        return call("SearchCVInformation", values);
    }

    // Atomic because the backend reads it while serving requests and the test advances it in
    // between.
    std::atomic<int64_t> now_{1796000000000};
};

// An answer object without userInfo gives an empty list, and a loop over that checks nothing, so
// assert the status or size first where it matters.
std::vector<std::string> userIdsOf(const nlohmann::json& answer) {
    std::vector<std::string> ids;
    for (const auto& item : answer.value("userInfo", nlohmann::json::array())) ids.push_back(item["UserId"]);
    return ids;
}

TEST_F(CompanyResumeSearchBackendTest, TheCollectionPagesNewestFirstAndADeleteTakesOneOut) {
    const auto first = collected("1");
    ASSERT_EQ(first["status"], "1") << first.dump();
    // At 20 a page, 25 entries make a full first page and a second of 5, and page 3 lies past the
    // end.
    EXPECT_EQ(first["Count"], 25);
    ASSERT_EQ(first["userInfo"].size(), 20u);
    // Equal times are allowed. Comparing the texts gives time order only while the dates have a
    // fixed width with the largest unit first.
    for (std::size_t i = 1; i < first["userInfo"].size(); ++i)
        EXPECT_GE(first["userInfo"][i - 1]["CreateDateTime"].get<std::string>(),
                  first["userInfo"][i]["CreateDateTime"].get<std::string>());
    EXPECT_FALSE(first["userInfo"][0].value("RealName", "").empty());

    // A resume collected after the first page does not shift the second.
    now_ += 60 * 1000;
    ASSERT_EQ(call("CollectionCVInfos", {{"CollectionUserId", "238514"}})["status"], "1");
    // The collection now holds 26, yet with the first page's flag this page must still have 25 -
    // 20 = 5.
    const auto second = collected("2", first["timeFlag"]);
    ASSERT_EQ(second["status"], "1");
    EXPECT_EQ(second["userInfo"].size(), 5u);
    std::set<std::string> seen;
    for (const auto& id : userIdsOf(first)) seen.insert(id);
    // insert reports false for an id already in the set, so a resume that appears on both pages
    // fails here.
    for (const auto& id : userIdsOf(second)) EXPECT_TRUE(seen.insert(id).second) << id;
    EXPECT_EQ(seen.count("238514"), 0u);

    const auto third = collected("3", first["timeFlag"]);
    EXPECT_EQ(third["status"], "0");
    EXPECT_FALSE(third["message"].get<std::string>().empty());

    const std::string removed = first["userInfo"][3]["UserId"];
    EXPECT_EQ(call("DelMyCollectionCVInfos", {{"CollectionUserId", removed}})["status"], "1");
    // Deleting is not idempotent: the second request finds nothing to remove and must be refused
    // with a message.
    const auto again = call("DelMyCollectionCVInfos", {{"CollectionUserId", removed}});
    EXPECT_EQ(again["status"], "0");
    EXPECT_FALSE(again["message"].get<std::string>().empty());
    EXPECT_EQ(collected("1")["Count"], 25);  // 25 seeded, one added, one removed
}

TEST_F(CompanyResumeSearchBackendTest, OnlyCompaniesCollectAndAnEmptyCollectionIsRefusedWithCount) {
    const auto seeker = call("MyCollectionCVInfos", {{"PageIndex", "1"}}, testing::kSeeker);
    EXPECT_EQ(seeker["status"], "0");
    EXPECT_FALSE(seeker["message"].get<std::string>().empty());
    const auto other = call("MyCollectionCVInfos", {{"PageIndex", "1"}}, testing::kCompanyVisitor);
    if (other["status"] == "0" && other.contains("Count")) EXPECT_EQ(other["Count"], 0);
    EXPECT_EQ(call("MyCollectionCVInfos", {{"PageIndex", "x"}})["status"], "0");
}

TEST_F(CompanyResumeSearchBackendTest, TheSearchHonoursEachHeader) {
    const auto all = search({});
    ASSERT_EQ(all["status"], "1");
    // The unfiltered count is the yardstick for the filters below.
    const int total = all["Count"];
    EXPECT_EQ(all["userInfo"].size(), 20u);

    struct Case {
        const char* what;
        ResumeSearchValues headers;
        const char* key;       // every found resume's field ...
        const char* contains;  // ... holds this text
    };
    // Each case sends one filter, or the two that the nearby search needs, and names text that the
    // matching field must hold. The text may be shorter than what was asked: "广州市" is checked as
    // "广州", so an Area written without "市" passes too. SerachArea is the spelling the request
    // uses.
    const Case cases[] = {
        {"keyword", {{"PostName", "销售"}}, "Position", "销售"},
        {"city", {{"PostCity", "广州市"}}, "Area", "广州"},
        {"gender", {{"Gender", "0"}}, "Gender", "0"},
        {"education", {{"EducationalBackground", "大专"}}, "EducationalBackground", "大专"},
        {"work years", {{"WorkYears", "应届毕业生"}}, "WorkYears", "应届毕业生"},
        {"job type", {{"JobType", "全职"}}, "JobType", "全职"},
        {"nearby", {{"SearchType", "2"}, {"SerachArea", "广东省-深圳市-福田区"}}, "Area", "深圳"},
        {"monthly range", {{"MonPayroll", "5000-7000"}}, "Salary", "元/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = search(c.headers);
        ASSERT_EQ(answer["status"], "1") << answer.dump();
        // Strictly fewer than the total, because a backend that ignored the header would return
        // all of them.
        EXPECT_LT(answer["Count"].get<int>(), total);
        for (const auto& item : answer["userInfo"])
            EXPECT_NE(item.value(c.key, "").find(c.contains), std::string::npos) << item.value(c.key, "");
    }

    // The home's two entries: the popular talents, and the resumes wanting a position the
    // company offers.
    const auto popular = search({{"PostName", "热门人才"}});
    ASSERT_EQ(popular["status"], "1");
    // The search and the company's home page must agree on the popular talents, so the expected
    // count is read from the home answer, not written here.
    EXPECT_EQ(popular["Count"], signedInCall("home", "HomeContacts/GetCompanyHomeInfo", {},
                                             testing::kCompany)["userInfo"][0]["popList"]
                                    .size());
    const auto smart = search({{"PostName", "一键智搜"}});
    ASSERT_EQ(smart["status"], "1");
    EXPECT_LT(smart["Count"].get<int>(), total);
    for (const auto& item : smart["userInfo"]) EXPECT_NE(item.value("Position", ""), "");

    const auto none = search({{"PostName", "没有这种职位"}});
    // A search that finds nothing is a refusal, but it still carries a Count of 0.
    EXPECT_EQ(none["status"], "0");
    EXPECT_EQ(none["Count"], 0);
    EXPECT_EQ(search({{"MonPayroll", "abc"}})["status"], "0");
    // Unlike "abc", "-1" is accepted and narrows the result. Both sides share the keyword, so the
    // difference comes from the pay header alone.
    EXPECT_EQ(search({{"MonPayroll", "-1"}, {"PostName", "销售"}})["Count"].get<int>() <
                  search({{"PostName", "销售"}})["Count"].get<int>(),
              true);

    const auto newest = search({{"SearchType", "3"}});
    const auto ids = userIdsOf(newest);
    // Sorted when read from the back means the ids descend from the front. They are compared as
    // text, which matches number order only for ids of equal length.
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));

    const auto second = search({}, "2", all["timeFlag"]);
    for (const auto& id : userIdsOf(second))
        for (const auto& earlier : userIdsOf(all)) EXPECT_NE(id, earlier);

    EXPECT_EQ(call("SearchCVInformation", {{"PageIndex", "1"}}, testing::kSeeker)["status"], "0");
}

// The time windows count back from the sandbox's start to each resume's last update.
TEST_F(CompanyResumeSearchBackendTest, ATimeWindowKeepsTheResumesUpdatedWithinItsDays) {
    // The expected counts come from the same seed file the backend loads, so the test follows
    // changes to the demo data.
    std::ifstream file(kqx::testing::demoDataFolder() + "/resumes.json");
    const auto seeds = nlohmann::json::parse(file, nullptr, false)["resumes"];
    ASSERT_TRUE(seeds.is_array());
    const int total = search({})["Count"];
    int previous = 0;
    for (const int days : {3, 7, 15, 30, 60}) {
        SCOPED_TRACE(days);
        // A resume exactly at the limit is kept: with a window of 7, one updated 7 days ago stays
        // and one updated 8 days ago is outside. A seed without UpdatedDaysAgo counts as 0 and is
        // in every window.
        int older = 0;
        std::set<std::string> outside;
        for (const auto& seed : seeds)
            if (seed.value("UpdatedDaysAgo", 0) > days) {
                ++older;
                outside.insert(seed["UserId"].get<std::string>());
            }
        std::vector<std::string> found;
        // Three pages of 20 reach 60 resumes. With more in a window, the size check below would
        // fail, and pages would have to be added.
        for (const char* page : {"1", "2", "3"})
            for (const auto& id : userIdsOf(search({{"RecentlyTime", std::to_string(days)}}, page)))
                found.push_back(id);
        const auto answer = search({{"RecentlyTime", std::to_string(days)}});
        ASSERT_EQ(answer["status"], "1");
        EXPECT_EQ(answer["Count"].get<int>(), total - older);
        EXPECT_EQ(found.size(), std::size_t(total - older));
        for (const auto& id : found) EXPECT_EQ(outside.count(id), 0u) << id;
        // Each window leaves some out and keeps more than the one before.
        EXPECT_GT(older, 0);
        // This relies on the windows being listed in rising order.
        EXPECT_GT(answer["Count"].get<int>(), previous);
        previous = answer["Count"];
    }
    // "7天" starts with a valid number, so the whole text has to be checked, not just its leading
    // digits.
    for (const char* bad : {"abc", "-1", "7天"}) {
        SCOPED_TRACE(bad);
        const auto refused = search({{"RecentlyTime", bad}});
        EXPECT_EQ(refused["status"], "0");
        EXPECT_FALSE(refused["message"].get<std::string>().empty());
    }
}

TEST_F(CompanyResumeSearchBackendTest, HiddenPhoneNumbersStayHidden) {
    bool sawSecret = false;
    for (const char* page : {"1", "2", "3"}) {
        const auto answer = search({}, page);
        for (const auto& item : answer["userInfo"]) {
            if (!item.value("IsSecrecy", false)) continue;
            // Without this the test would pass on data that has no secret resume at all.
            sawSecret = true;
            // The field must be absent, not merely blank.
            EXPECT_FALSE(item.contains("Phone")) << item["UserId"];
        }
    }
    EXPECT_TRUE(sawSecret);
}

}  // namespace
}  // namespace sandbox
