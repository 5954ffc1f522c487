/*
 * Checks the pages that draw QR codes and the API call that supplies the texts for sharing the
 * app, each through real HTTP requests to the demo server. The QR pages are fetched without
 * credentials and answer in plain HTTP terms, an image or a 404. The API answers are decoded with
 * dealWithData first, and success or refusal is then read from the status inside.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/QrCodePage.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

class ShareAndQrCodePageTest : public sandbox::testing::DemoServerTest {
  protected:
    // Makes a new client for each request. The result is empty when no response came, so callers
    // assert it before using the arrow operator.
    httplib::Result get(const std::string& target) {
        auto client = sandbox::testing::loopbackClient(port_);
        return client.Get(target);
    }
};

TEST_F(ShareAndQrCodePageTest, TheQrCodePageDrawsTheTextOfItsAddress) {
    // Each address is paired with the text it must draw. An escaped slash belongs to the text, a
    // plus sign stays a plus, the query is left out, and just the last ".png" is removed, so
    // "x.png.png" draws "x.png".
    struct Case {
        const char* target;
        std::string text;
    } cases[] = {
        {"/qrcode/238514.png", "238514"},
        {"/qrcode/%E5%AE%BD%E6%A1%A5%E8%BD%A9.png", "宽桥轩"},
        {"/qrcode/a%20b%2Fc+d.png", "a b/c+d"},
        {"/qrcode/http%3A%2F%2F127.0.0.1%3A18080%2Fhome%3Fid%3D1.png?size=big",
         "http://127.0.0.1:18080/home?id=1"},
        {"/qrcode/x.png.png", "x.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto answer = get(c.target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
        // Comparing with the generator's own output shows which text was drawn without having to
        // read the code back from the image. The signature check below makes sure that the two
        // equal results are really a PNG.
        EXPECT_EQ(answer->body, qrCodePng(c.text));
        EXPECT_EQ(answer->body.substr(1, 3), "PNG");
    }
}

TEST_F(ShareAndQrCodePageTest, NoCodeForNothingOrTooMuch) {
    // A QR code holds at most 2953 bytes in byte mode, and lower-case letters do not fit the
    // denser alphanumeric mode, so 3000 of them cannot be drawn.
    const std::string tooLong = "/qrcode/" + std::string(3000, 'x') + ".png";
    for (const std::string& target : {std::string("/qrcode/.png"), std::string("/qrcode/abc"),
                                      std::string("/qrcode/"), tooLong, std::string("/elsewhere.png")}) {
        // Cut short so that a failure does not print the 3000-character address.
        SCOPED_TRACE(target.substr(0, 40));
        auto answer = get(target);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
    }
    EXPECT_TRUE(qrCodePng("").empty());
    EXPECT_TRUE(qrCodePng(std::string(3000, 'x')).empty());
    // The API paths are still the API's.
    auto api = get("/center/api/HomeContacts/GetSysVersions");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 200);
    // The HTTP status above and this one are separate: this one comes from the decoded body.
    EXPECT_EQ((*dealWithData(api->body))["status"], "1");
}

TEST_F(ShareAndQrCodePageTest, ShareKQXAPPGivesTheAppsTextsToASignedInUser) {
    auto client = sandbox::testing::loopbackClient(port_);
    // The credentials go in the headers and the body stays empty. A failed request or an
    // undecodable body gives a JSON null, which then fails the status comparison instead of being
    // dereferenced.
    auto share = [&](const httplib::Headers& headers) {
        auto result = client.Post("/center/api/MemberContacts/ShareKQXAPP", headers, "", "text/plain");
        return result ? dealWithData(result->body).value_or(nullptr) : nlohmann::json();
    };
    const auto answer = share({{"userId", requestForm("238514|0123456789ABCDEF0123456789ABCDEF")},
                               {"userPwd", requestForm("demo123")}});
    ASSERT_EQ(answer["status"], "1");
    ASSERT_EQ(answer["userInfo"].size(), 1u);
    const auto& record = answer["userInfo"][0];
    EXPECT_EQ(record["title"], "宽桥轩");
    EXPECT_FALSE(record["content"].get<std::string>().empty());
    // The link opens the app's own site, served here.
    const auto site = served(record["url"].get<std::string>());
    // Asserted before the page is searched, because an address that is not served leaves nothing
    // to look into; the address is printed on failure.
    ASSERT_TRUE(site.has_value()) << record["url"];
    EXPECT_NE(site->find("宽桥轩"), std::string::npos);

    EXPECT_EQ(share({{"userId", requestForm("238514|ABC")}, {"userPwd", requestForm("wrong")}})["status"],
              "0");
    // Leaving the credentials out is refused in the same way as a wrong password.
    EXPECT_EQ(share({})["status"], "0");
}

}  // namespace
}  // namespace sandbox
