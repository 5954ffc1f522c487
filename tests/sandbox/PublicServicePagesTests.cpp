/*
 * Reads the menus of two demo services and fetches each page they link to from the running demo
 * server, so a menu entry without a page behind it fails. Button entries are collected separately,
 * as they have no address. The same test then checks the portrait image and some paths that must
 * not be served.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "sandbox/PublicServicePages.h"
#include "sandbox/QrCodePage.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

class PublicServicePagesTest : public sandbox::testing::DemoServerTest {
  protected:
    httplib::Result get(const std::string& target) {
        auto client = sandbox::testing::loopbackClient(port_);
        return client.Get(target);
    }
};

TEST_F(PublicServicePagesTest, EveryMenuPageOfTheDemoServicesIsServedWithItsTitle) {
    const std::string root = "http://127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> urls;
    std::vector<std::string> buttons;
    for (const char* service : {"kqx-jobs", "kqx-news"}) {
        const auto menu = nlohmann::json::parse(publicServiceMenuJson(service, root));
        ASSERT_TRUE(menu.is_array() && !menu.empty()) << service;
        for (const auto& item : menu) {
            // Type 0 is a group whose entries sit in children. Any other item is wrapped in an
            // array of one, so the inner loop handles both; the reference keeps the temporary
            // alive.
            const auto& items = item.value("type", -1) == 0 ? item.at("children") : nlohmann::json::array({item});
            for (const auto& page : items) {
                // A button item sends its id and opens no page.
                if (page.at("type") == 2) {
                    EXPECT_FALSE(page.contains("url"));
                    buttons.push_back(page.at("id").get<std::string>());
                    continue;
                }
                EXPECT_EQ(page.at("type"), 1);
                urls.push_back(page.at("url").get<std::string>());
            }
        }
    }
    // Fixed totals keep the loop below from passing with too few addresses or none.
    EXPECT_EQ(urls.size(), 5u);
    EXPECT_EQ(buttons, std::vector<std::string>{"jobs-subscribe"});
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        // The address must begin with root, because the next line cuts that many characters off to
        // get the path for the client.
        ASSERT_EQ(url.rfind(root, 0), 0u);
        auto answer = get(url.substr(root.size()));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find("<title>"), std::string::npos);
    }
    // An unknown service has an empty menu, not an error.
    EXPECT_EQ(publicServiceMenuJson("nobody", root), "[]");

    auto portrait = get("/mp/portrait.png");
    ASSERT_TRUE(portrait);
    EXPECT_EQ(portrait->status, 200);
    // The portrait is the QR code of the service id, compared byte for byte.
    EXPECT_EQ(portrait->body, qrCodePng("kqx-jobs"));
    for (const char* missing : {"/mp/articles/0.html", "/mp/articles/4.html", "/mp/", "/mp/portrait.jpg"}) {
        auto answer = get(missing);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << missing;
    }
}

}  // namespace
}  // namespace sandbox
