/*
 * Follows the demo backend's ads, companies, resumes and help pages the way the app does: an
 * action is called, its JSON answer read, and the ids and addresses inside it used for the next
 * request. call() makes signed-in action calls and get() fetches an address, both through the
 * shared demo server fixture. This proves that the demo data hangs together, since an ad whose
 * image, company or page is absent fails the test. Outcomes are read from the status field in the
 * JSON, "1" for success and "0" for refusal.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

// The demo data's ads, resumes, companies and pages, as the app asks for them.
class HomeAdsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json call(const std::string& root, const std::string& action, const httplib::Headers& values) {
        return signedInCall(root, action, values);
    }
    std::optional<std::string> get(const std::string& address) { return served(address); }
};

TEST_F(HomeAdsBackendTest, ThreeAdsOfLinkTypesOneToThreeWhoseImagesAndPagesAreServed) {
    auto answer = call("contacts", "VexaroContacts/GetVexaroGroupAttachment",
                       {{"typeId", requestForm("3")}, {"groupId", requestForm("12")}});
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["status"], "1");
    EXPECT_EQ(answer["userInfo"], nlohmann::json::array());
    ASSERT_TRUE(answer["attachment"].is_array());
    // Exactly three ads, together with the set of three link types below, means one ad for each
    // type.
    ASSERT_EQ(answer["attachment"].size(), 3u);
    std::set<std::string> types;
    for (const auto& ad : answer["attachment"]) {
        SCOPED_TRACE(ad.dump());
        EXPECT_EQ(ad["TypeId"], "3");
        EXPECT_EQ(ad["GroupId"], "12");
        types.insert(ad["LinkType"].get<std::string>());
        auto image = get(ad["Path"].get<std::string>());
        ASSERT_TRUE(image);
        // A PNG file starts with a byte that is not text, followed by the letters PNG, so the
        // comparison skips the first byte.
        EXPECT_EQ(image->substr(1, 3), "PNG");
    }
    EXPECT_EQ(types, (std::set<std::string>{"1", "2", "3"}));

    // Each target is there: the resume, the company, the page.
    for (const auto& ad : answer["attachment"]) {
        const std::string type = ad["LinkType"];
        // What LinkPath holds depends on LinkType: a user id for 1, a company id for 2 and an
        // address to fetch for 3.
        const std::string target = ad["LinkPath"];
        if (type == "1") {
            EXPECT_EQ(call("home", "HomeContacts/GetClientCVInformation",
                           {{"ClientUserId", requestForm(target)}})["status"],
                      "1");
        } else if (type == "2") {
            EXPECT_EQ(call("home", "HomeContacts/GetClientCompanyInfo",
                           {{"ClientCompanyId", requestForm(target)}})["status"],
                      "1");
        } else {
            auto page = get(target);
            ASSERT_TRUE(page) << target;
            EXPECT_NE(page->find("<title>"), std::string::npos);
        }
    }
}

TEST_F(HomeAdsBackendTest, ACompanyCarriesWhatItsPagesAndMapsRead) {
    auto answer =
        call("home", "HomeContacts/GetClientCompanyInfo", {{"ClientCompanyId", requestForm("561207")}});
    ASSERT_EQ(answer["status"], "1");
    const auto& company = answer["userInfo"].back();
    EXPECT_EQ(company["FromCompanyId"], "561207");
    EXPECT_EQ(company["CompanyName"], "深圳金辉珠宝有限公司");
    for (const char* key : {"Tel", "Email", "Website", "Address", "CompanyInformation", "CompanyType",
                            "CompanySize", "Latitude", "Longitude"}) {
        // is_string() is tested first because get<std::string>() throws on another type. Latitude
        // and longitude must be strings too, not numbers.
        EXPECT_TRUE(company[key].is_string() && !company[key].get<std::string>().empty()) << key;
    }
    // The description has to span several lines.
    EXPECT_NE(company["CompanyInformation"].get<std::string>().find('\n'), std::string::npos);

    // An id that names no company or resume is still answered, with status "0".
    EXPECT_EQ(
        call("home", "HomeContacts/GetClientCompanyInfo", {{"ClientCompanyId", requestForm("1")}})["status"],
        "0");
    EXPECT_EQ(
        call("home", "HomeContacts/GetClientCVInformation", {{"ClientUserId", requestForm("1")}})["status"],
        "0");
}

TEST_F(HomeAdsBackendTest, HelpPagesAndFeedback) {
    auto help = call("center", "MemberContacts/GetInstructions", {});
    ASSERT_EQ(help["status"], "1");
    // Without this check an empty list would skip the loop and pass.
    ASSERT_FALSE(help["userInfo"].empty());
    for (const auto& entry : help["userInfo"]) {
        SCOPED_TRACE(entry.dump());
        EXPECT_FALSE(entry["KeyName"].get<std::string>().empty());
        auto page = get(entry["KeyUrl"].get<std::string>());
        ASSERT_TRUE(page);
        // The page's title must equal the entry's name exactly, so renaming one without the other
        // fails here.
        EXPECT_NE(page->find("<title>" + entry["KeyName"].get<std::string>() + "</title>"),
                  std::string::npos);
    }

    EXPECT_EQ(
        call("center", "MemberContacts/AddFeedback",
             {{"FeedbackContent", requestForm("很好用")}, {"Contact", requestForm("13800138000")}})["status"],
        "1");
    // Only FeedbackContent differs from the accepted call, so the refusal comes from the missing
    // text and not from the contact.
    EXPECT_EQ(call("center", "MemberContacts/AddFeedback",
                   {{"FeedbackContent", requestForm("")}, {"Contact", requestForm("13800138000")}})["status"],
              "0");
}

TEST_F(HomeAdsBackendTest, OnlySignedInCallersAreAnswered) {
    auto client = sandbox::testing::loopbackClient(port_);
    // Posts directly instead of through call(), so that a wrong password can be sent. The
    // parameters travel as request headers and the body stays empty.
    auto result = client.Post("/center/api/MemberContacts/GetInstructions",
                              {{"userId", requestForm("238514")}, {"userPwd", requestForm("wrong1")}}, "",
                              "text/plain");
    ASSERT_TRUE(result);
    // The refusal arrives inside an ordinary encoded answer. If decoding fails, value_or(nullptr)
    // gives a null JSON value whose status cannot equal "0", so the test fails without reading an
    // empty optional.
    EXPECT_EQ(dealWithData(result->body).value_or(nullptr)["status"], "0");
}

TEST_F(HomeAdsBackendTest, TheFeedsBannerAnswersByStatusTag) {
    // Titles are compared in order. Tag 4 expects none, and its answer must still have status "1".
    const struct {
        const char* tag;
        std::vector<std::string> titles;
    } cases[] = {
        {"1", {"深圳国际珠宝展"}},
        {"2", {"名企直招：深圳金辉珠宝"}},
        {"4", {}},
        // A group the feed's list does not name has the ads of every group.
        {"7", {"人才推荐：珠宝设计师 林晓雨", "名企直招：深圳金辉珠宝", "深圳国际珠宝展"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto answer = call("contacts", "VexaroContacts/GetVexaroGroupAttachment",
                           {{"typeId", requestForm("2")}, {"groupId", requestForm(c.tag)}});
        ASSERT_EQ(answer["status"], "1");
        std::vector<std::string> titles;
        for (const auto& ad : answer["attachment"]) {
            titles.push_back(ad["Title"]);
            // Each ad carries the group that was asked for, even under tag 7, where the ads of
            // other groups are returned.
            EXPECT_EQ(ad["GroupId"], c.tag);
            EXPECT_TRUE(get(ad["Path"].get<std::string>()).has_value());
        }
        EXPECT_EQ(titles, c.titles);
    }
}

}  // namespace
}  // namespace sandbox
