// The demo world's links lead somewhere: every web address its data names (texts, articles,
// companies' sites, the share link) opens a page this sandbox serves, by the route the app takes
// to the example hosts, and so does every picture and style sheet those pages name.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/ExampleHosts.h"
#include "sandbox/DemoSites.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::kCompany;

// Every string of a JSON value, depth first.
void strings(const nlohmann::json& value, std::vector<std::string>& out) {
    if (value.is_string()) out.push_back(value.get<std::string>());
    if (value.is_structured())
        for (const auto& item : value) strings(item, out);
}

// The web addresses a text names: with a scheme, or a bare "www." host as a person writes it.
std::vector<std::string> addressesIn(const std::string& text) {
    static const std::regex address(R"((?:https?://|\{pages\}|www\.)[A-Za-z0-9._~:/?#@!$&'*+,;=%-]+)");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), address), end; it != end; ++it) {
        std::string link = it->str();
        while (!link.empty() && (link.back() == '.' || link.back() == ',')) link.pop_back();
        found.push_back(link);
    }
    return found;
}

class DemoSitesTest : public sandbox::testing::DemoServerTest {
  protected:
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // GET as the app makes it: an example host goes to the sandbox's sites; the status and body.
    std::pair<int, std::string> open(std::string link) {
        if (link.rfind("{pages}", 0) == 0) link = origin() + link.substr(7);
        if (link.rfind("www.", 0) == 0) link = "http://" + link;
        const std::string routed = net::routedExampleUrl(link, origin() + "/sites");
        if (routed.rfind(origin(), 0) != 0) return {0, "not served here: " + routed};
        auto result = sandbox::testing::loopbackClient(port_).Get(routed.substr(origin().size()));
        if (!result) return {0, "no answer"};
        return {result->status, result->body};
    }

    // The pictures and sheets a served page names, as addresses relative to the page's own.
    static std::vector<std::string> partsOf(const std::string& page, const std::string& pageAddress) {
        static const std::regex part(R"((?:src|href)="([^"]+)\")");
        std::vector<std::string> parts;
        for (std::sregex_iterator it(page.begin(), page.end(), part), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos) {
                parts.push_back(target);
            } else if (target.rfind("/", 0) == 0) {
                const auto hostEnd = pageAddress.find('/', pageAddress.find("://") + 3);
                parts.push_back(pageAddress.substr(0, hostEnd) + target);
            } else {
                parts.push_back(pageAddress.substr(0, pageAddress.rfind('/') + 1) + target);
            }
        }
        return parts;
    }
};

TEST_F(DemoSitesTest, EveryLinkOfTheDemoDataOpensAServedPage) {
    std::set<std::string> links;
    const std::filesystem::path folder = kqx::testing::demoDataFolder();
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().extension() != ".json") continue;
        std::ifstream in(file.path());
        std::vector<std::string> texts;
        strings(nlohmann::json::parse(in), texts);
        for (const auto& text : texts)
            for (const auto& link : addressesIn(text)) links.insert(link);
    }
    // The demo's talk and its companies' records name sites of their own.
    EXPECT_TRUE(links.count("https://www.jinhui-jewellery.example.com/jobs/810002?from=app"));
    EXPECT_TRUE(links.count("www.ruiyu-jade.example.com"));
    EXPECT_GT(links.size(), 50u);
    std::set<std::string> opened;
    for (const auto& link : links) {
        SCOPED_TRACE(link);
        // A media file of the messaging service's file server: checked with the conversations.
        if (link.find("{files}") != std::string::npos) continue;
        const auto [status, body] = open(link);
        ASSERT_EQ(status, 200) << body.substr(0, 200);
        EXPECT_FALSE(body.empty());
        if (body.find("<html") == std::string::npos) continue;
        std::string address = link;
        if (address.rfind("www.", 0) == 0) address = "http://" + address + "/";
        if (address.rfind("{pages}", 0) == 0) address = origin() + address.substr(7);
        for (const auto& part : partsOf(body, address)) {
            if (!opened.insert(part).second) continue;
            SCOPED_TRACE(part);
            EXPECT_EQ(open(part).first, 200);
        }
    }
    // The share link is the app's own site.
    const auto share = signedInCall("center", "MemberContacts/ShareKQXAPP");
    ASSERT_EQ(share.value("status", ""), "1");
    EXPECT_EQ(open(share["userInfo"].back()["url"].get<std::string>()).first, 200);
}

// A company's site is made from its records as they are: its introduction and open positions,
// each position's page, and what it changes; nothing else is answered, and its texts stay text.
TEST_F(DemoSitesTest, ACompanysSiteFollowsItsRecords) {
    const std::string site = "https://www.jinhui-jewellery.example.com";
    const auto [status, home] = open(site + "/");
    ASSERT_EQ(status, 200);
    EXPECT_NE(home.find("<h1>深圳金辉珠宝有限公司</h1>"), std::string::npos);
    EXPECT_NE(home.find("href=\"/jobs/810002\""), std::string::npos);
    const auto [positionStatus, position] = open(site + "/jobs/810002?from=app");
    ASSERT_EQ(positionStatus, 200);
    EXPECT_NE(position.find("<h1>珠宝设计师</h1>"), std::string::npos);
    EXPECT_NE(position.find("任职要求"), std::string::npos);

    const struct {
        const char* address;
        int status;
    } others[] = {
        {"https://www.jinhui-jewellery.example.com/jobs/810205", 404},  // another company's
        {"https://www.jinhui-jewellery.example.com/jobs/1024", 404},
        {"https://www.jinhui-jewellery.example.com/../../accounts.json", 404},
        {"https://www.jinhui-jewellery.example.com/%2e%2e/sites/x", 404},
        {"https://nobody.example.com/", 404},
        {"https://www.ruiyu-jade.example.com/", 200},
        {"https://www.sz-jewellery-fair.example.com/guide", 200},
        {"https://www.sz-jewellery-fair.example.com/images/home-3.png", 200},
        {"https://www.sz-jewellery-fair.example.com/site.css", 200},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.address);
        EXPECT_EQ(open(other.address).first, other.status);
    }

    // The company renames its site and writes markup into its introduction: the new host serves
    // it, as text.
    auto form = [](std::vector<std::pair<const char*, const char*>> values) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
        return headers;
    };
    ASSERT_EQ(signedInCall("center", "MemberContacts/UpdateCompanyIntroduction",
                           form({{"CompanyName", "深圳金辉珠宝有限公司"},
                                 {"CompanyType", "民营企业"},
                                 {"CompanySize", "101-500人"},
                                 {"CompanyInformation", "<script>x</script>黄金与翡翠"},
                                 {"Tel", "0755-82345678"},
                                 {"Website", "https://www.jinhui-gold.example.com/"},
                                 {"Address", "广东-深圳-罗湖区 水贝珠宝产业园B座8楼"},
                                 {"Latitude", "22.584150"},
                                 {"Longitude", "114.131480"}}),
                           kCompany)["status"],
              "1");
    const auto [renamed, page] = open("http://www.jinhui-gold.example.com");
    ASSERT_EQ(renamed, 200);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;黄金与翡翠"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(open(site + "/").first, 404);
}

TEST(DemoSitesHostTest, AHostIsReadAsARecordWritesIt) {
    const struct {
        const char* address;
        const char* host;
    } cases[] = {
        {"www.jinhui-jewellery.example.com", "www.jinhui-jewellery.example.com"},
        {"https://WWW.Jinhui-Jewellery.example.com/jobs/1?x", "www.jinhui-jewellery.example.com"},
        {"http://a.example:8080/", "a.example"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(siteHost(c.address), c.host) << c.address;
}

}  // namespace
}  // namespace sandbox
