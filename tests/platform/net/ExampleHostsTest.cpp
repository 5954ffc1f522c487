// Requests to the names reserved for examples go to the server the settings name for them;
// every other name leaves untouched.
#include "platform/net/ExampleHosts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

TEST(ExampleHostsTest, OnlyTheReservedNamesAreRouted) {
    const char* root = "http://127.0.0.1:18080/sites";
    const struct {
        const char* url;
        const char* routed;
    } cases[] = {
        {"https://www.jinhui-jewellery.example.com/jobs/810002?from=app",
         "http://127.0.0.1:18080/sites/www.jinhui-jewellery.example.com/jobs/810002?from=app"},
        {"http://WWW.Example.COM", "http://127.0.0.1:18080/sites/www.example.com/"},
        {"http://example.org:8080/a/b#part", "http://127.0.0.1:18080/sites/example.org/a/b"},
        {"https://news.kqx.example/articles/fair", "http://127.0.0.1:18080/sites/news.kqx.example/articles/fair"},
        {"http://shop.example.net./x", "http://127.0.0.1:18080/sites/shop.example.net/x"},
        // Names that only look alike, and what is no web address, stay as they are.
        {"https://www.example.com.cn/x", "https://www.example.com.cn/x"},
        {"https://myexample.com/x", "https://myexample.com/x"},
        {"https://example.community/x", "https://example.community/x"},
        {"http://127.0.0.1:18080/home/api/Pages/site.html", "http://127.0.0.1:18080/home/api/Pages/site.html"},
        {"ftp://files.example.com/a", "ftp://files.example.com/a"},
        {"not a url", "not a url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(net::routedExampleUrl(c.url, root), c.routed);
        EXPECT_EQ(net::routedExampleUrl(c.url, ""), c.url) << "no server named, nothing routed";
    }
    EXPECT_EQ(net::routedExampleUrl("http://a.example/x", "http://127.0.0.1:9/sites/"),
              "http://127.0.0.1:9/sites/a.example/x");
}

// A page of a demo site, asked by its own address, comes from the server the settings name.
TEST(ExampleHostsTest, ARequestToAnExampleHostIsAnsweredByTheNamedServer) {
    nettest::LoopbackServer server;
    server.serve("/sites/www.ruiyu-jade.example.com/jobs/810205", "the position's page");
    server.start();
    kqx::testing::SettingsOverride settings(nlohmann::json{{"net.exampleHostsRoot", server.url("/sites")}});

    std::optional<std::string> body;
    auto manager = net::RequestManager::manager();
    manager->GET(
        "https://www.ruiyu-jade.example.com/jobs/810205?from=app",
        [&](net::HttpResponse response) { body = response.body; }, [&](net::HttpError) { body = ""; });
    ASSERT_TRUE(waitFor([&] { return body.has_value(); }, kCrossThreadLimit));
    EXPECT_EQ(*body, "the position's page");
    EXPECT_EQ(server.hits("/sites/www.ruiyu-jade.example.com/jobs/810205"), 1);
}

}  // namespace
