// The demo backend's call records and the page a shared position link opens.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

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
using testing::kPosition;
using testing::kSeeker;

// Talks to the demo server over real HTTP on the port_ that the base fixture provides, either as a
// signed-in action call or as a plain page request.
class PositionActionsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The arguments travel as request headers, each put through requestForm, while the POST body
    // stays empty. The caller is named by the user id and a nonce joined with "|". Both a failed
    // connection and an answer that cannot be decoded come back as null.
    nlohmann::json call(const std::string& action, const Values& values, const std::string& password = "demo123") {
        httplib::Headers headers = {{"userId", requestForm(std::string(kSeeker) + "|" + kNonce)}};
        // An empty password leaves the header out altogether instead of sending an encoded empty
        // value.
        if (!password.empty()) headers.emplace("userPwd", requestForm(password));
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/MemberContacts/" + action, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    // A segment of a share link as the app writes it: the cipher with "/" as "@", then escaped.
    static std::string segment(const std::string& text) { return sandbox::testing::shareLinkSegment(text); }

    // Returns the raw result, so a test must check that it holds a response before reading the
    // status or body.
    httplib::Result get(const std::string& target) {
        auto client = sandbox::testing::loopbackClient(port_);
        return client.Get(target);
    }
};

// The cases run in order against one server. "again" repeats the first call to show that a second
// identical record is accepted, not refused as a duplicate. Each refused case spoils one value and
// keeps the others valid, so its message can be tied to that value.
TEST_F(PositionActionsBackendTest, ACallRecordNeedsASignedInCallerAPositionAndANumber) {
    struct Case {
        const char* name;
        Values values;
        std::string password;
        const char* status;
        const char* message;
    } cases[] = {
        {"kept", {{"PositionId", kPosition}, {"Phone", "0755-82345678"}}, "demo123", "1", ""},
        {"again", {{"PositionId", kPosition}, {"Phone", "0755-82345678"}}, "demo123", "1", ""},
        {"no such position", {{"PositionId", "999999"}, {"Phone", "0755-82345678"}}, "demo123", "0",
         "职位不存在或已下架"},
        {"no number", {{"PositionId", kPosition}, {"Phone", ""}}, "demo123", "0", "请选择要拨打的号码"},
        {"wrong password", {{"PositionId", kPosition}, {"Phone", "0755-82345678"}}, "nope", "0", "用户验证失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = call("AddRingupRecord", c.values, c.password);
        // Using [] with a key on a null JSON value would turn it into an object, so a failed call
        // has to stop here rather than show up as two odd mismatches.
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["status"], c.status);
        EXPECT_EQ(answer["message"], c.message);
    }
}

// The link has four segments in a fixed order: the sharing user, one made from an empty text, the
// position and the company. The page must open without any sign-in headers.
TEST_F(PositionActionsBackendTest, TheSharedLinkOpensThePositionsPage) {
    const std::string prefix = "/home/Share/JobDetails/";
    auto page = get(prefix + segment(kSeeker) + "/" + segment("") + "/" + segment(kPosition) + "/" + segment(kCompany));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<h1>微镶工</h1>"), std::string::npos);
    EXPECT_NE(page->body.find("深圳金辉珠宝有限公司"), std::string::npos);
    EXPECT_NE(page->body.find("18-23元/小时"), std::string::npos);

    // Each target differs from the working link in one respect: the number of segments, a position
    // segment that is no cipher, an unknown position, or a company other than the position's own.
    struct Case {
        const char* name;
        std::string target;
    } broken[] = {
        {"three segments", prefix + segment(kSeeker) + "/" + segment("") + "/" + segment(kPosition)},
        {"five segments", prefix + segment(kSeeker) + "/" + segment("") + "/" + segment(kPosition) + "/" +
                              segment(kCompany) + "/x"},
        {"not a cipher", prefix + segment(kSeeker) + "/" + segment("") + "/abc/" + segment(kCompany)},
        {"no such position", prefix + segment(kSeeker) + "/" + segment("") + "/" + segment("999999") + "/" +
                                 segment(kCompany)},
        {"another company", prefix + segment(kSeeker) + "/" + segment("") + "/" + segment(kPosition) + "/" +
                                segment("562310")},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        auto answer = get(c.target);
        ASSERT_TRUE(answer);
        // Every broken link gets the same 404 and the same text, so the page does not reveal which
        // part was wrong.
        EXPECT_EQ(answer->status, 404);
        EXPECT_NE(answer->body.find("职位不存在或已下架"), std::string::npos);
    }
}

}  // namespace
}  // namespace sandbox
