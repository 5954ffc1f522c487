// The demo backend's side of a company's home tab.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kCompanyVisitor;
using testing::kSeeker;

// Signs in to the demo backend as the demo company, its visitor and a seeker, and checks the
// company home tab and the refresh of all positions. Each test sends its requests through call()
// and reads the decoded JSON. The backend takes its time from now_, so a test makes time pass by
// adding to it. Both actions answer status "1" to a company and "0" to a seeker.
class CompanyHomeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    void prepare(DemoBackend& demo) override {
        // The lambda reads now_ each time it is called, so a later change needs no second
        // setClock. The atomic lets a test move the time while a request reads it.
        demo.setClock([this] { return now_.load(); });
    }
    nlohmann::json call(const std::string& root, const std::string& action, const std::string& userId,
                        const std::string& password = "demo123",
                        const std::vector<std::pair<std::string, std::string>>& values = {}) {
        httplib::Headers headers;
        // Header values go through requestForm, the names stay plain; a caller passes readable
        // text and must not encode it first.
        for (const auto& [name, value] : values) headers.emplace(name, sandbox::testing::requestForm(value));
        return signedInCall(root, action, headers, userId, password);
    }
    std::atomic<int64_t> now_{1796000000000};
};

TEST_F(CompanyHomeBackendTest, TheCompanyAndItsVisitorGetTheBannerTalentsAndHotAds) {
    // The two accounts have different passwords, so each user travels with its own; the trace
    // tells which one failed.
    for (const auto& [userId, password] : {std::pair{kCompany, "demo123"}, std::pair{kCompanyVisitor, "908172k"}}) {
        SCOPED_TRACE(userId);
        auto answer = call("home", "HomeContacts/GetCompanyHomeInfo", userId, password);
        ASSERT_EQ(answer["status"], "1");
        const auto& home = answer["userInfo"].back();
        ASSERT_EQ(home["paList"].size(), 3u);
        for (const auto& page : home["paList"]) {
            SCOPED_TRACE(page.dump());
            EXPECT_TRUE(served(page["paPath"].get<std::string>()));
            // Link types both roles open: a resume, a company, a web page.
            const std::string type = page["publicType"];
            EXPECT_TRUE(type == "1" || type == "2" || type == "3");
        }
        EXPECT_EQ(home["hotList"].size(), 3u);
        for (const auto& ad : home["hotList"]) EXPECT_TRUE(served(ad["Path"].get<std::string>()));
        // A dozen whole resumes of the talent pool, the demo seeker's first.
        ASSERT_EQ(home["popList"].size(), 12u);
        EXPECT_EQ(home["popList"][0]["RealName"], "林晓雨");
        EXPECT_TRUE(home["popList"][0].contains("educationInfo"));
    }
    EXPECT_EQ(call("home", "HomeContacts/GetCompanyHomeInfo", kSeeker)["status"], "0");
}

TEST_F(CompanyHomeBackendTest, RefreshingAllPublishesEveryOpenPositionNow) {
    // Empty JobType and PostStatus leave the list unfiltered, so open and closed positions arrive
    // together, and 200 a page fetches them in one request.
    const auto offers = [&] {
        return call("center", "MemberContacts/GetJobOffers", kCompany, "demo123",
                    {{"JobType", ""}, {"PostStatus", ""}, {"OperateType", "more"}, {"CreateDateTime", ""},
                     {"PageIndex", "1"}, {"PageSize", "200"}})["userInfo"];
    };
    // One day is 24 * 60 * 60 * 1000 = 86,400,000 ms. Without this step a closed position dated at
    // the starting moment could equal the refreshed ones and break the inequality below.
    now_ += 24LL * 60 * 60 * 1000;
    ASSERT_EQ(call("center", "MemberContacts/UpdateAllJobUp", kCompany)["status"], "1");
    // Every open position now carries this moment; the closed ones kept theirs.
    const auto list = offers();
    ASSERT_FALSE(list.empty());
    std::string newest;
    for (const auto& item : list) {
        if (item["PostStatus"] == "1") {
            // The first open row sets the expected moment, so the test compares rows with each
            // other and needs no knowledge of the date format.
            if (newest.empty()) newest = item["CreateDateTime"];
            EXPECT_EQ(item["CreateDateTime"], newest);
        } else {
            EXPECT_NE(item["CreateDateTime"], newest);
        }
    }

    auto refused = call("center", "MemberContacts/UpdateAllJobUp", kSeeker);
    EXPECT_EQ(refused["status"], "0");
    EXPECT_FALSE(refused["message"].get<std::string>().empty());
}

}  // namespace
}  // namespace sandbox
