#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

// The seeker's home tab as the demo data answers it.
class SeekerHomeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // A signed-in call of the account (the demo seeker by default).
    nlohmann::json call(const std::string& root, const std::string& action, const std::string& userId = "238514",
                        const std::string& password = "demo123") {
        httplib::Headers headers = {{"userId", requestForm(userId + "|6F1C0A2B9D3E4F5061728394A5B6C7D8")},
                                    {"userPwd", requestForm(password)}};
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Post("/" + root + "/api/" + action, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    std::optional<std::string> get(const std::string& address) {
        const std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
        if (address.rfind(prefix, 0) != 0) return std::nullopt;
        httplib::Client client("127.0.0.1", port_);
        auto result = client.Get(address.substr(prefix.size()));
        if (!result || result->status != 200) return std::nullopt;
        return result->body;
    }
};

TEST_F(SeekerHomeBackendTest, TheHomeHasThreePagesTilesAndTenRecommendedPositionsForSeekersAndVisitors) {
    for (const auto& [userId, password] : {std::pair{"238514", "demo123"}, std::pair{"69135588", "908172k"}}) {
        SCOPED_TRACE(userId);
        auto answer = call("home", "HomeContacts/GetPersonalHomeInfo", userId, password);
        ASSERT_TRUE(answer.is_object());
        ASSERT_EQ(answer["status"], "1");
        ASSERT_TRUE(answer["userInfo"].is_array());
        const auto& home = answer["userInfo"].back();
        ASSERT_EQ(home["paList"].size(), 3u);
        for (const auto& page : home["paList"]) {
            SCOPED_TRACE(page.dump());
            EXPECT_FALSE(page["publicType"].get<std::string>().empty());
            EXPECT_FALSE(page["url"].get<std::string>().empty());
            auto image = get(page["paPath"].get<std::string>());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->substr(1, 3), "PNG");
        }
        EXPECT_EQ(home["hotList"].size(), 3u);
        for (const auto& tile : home["hotList"]) EXPECT_TRUE(get(tile["Path"].get<std::string>()));
        ASSERT_EQ(home["popList"].size(), 10u);
        for (const auto& position : home["popList"]) {
            EXPECT_FALSE(position["ID"].get<std::string>().empty());
            EXPECT_FALSE(position["CompanyName"].get<std::string>().empty());
            EXPECT_TRUE(position.contains("IsCollect"));
        }
    }
}

TEST_F(SeekerHomeBackendTest, TheObjectiveIsTheResumesPositionAndOnlyAResumeCanBeRefreshed) {
    auto objective = call("center", "MemberContacts/GetCareerObjective");
    ASSERT_EQ(objective["status"], "1");
    EXPECT_EQ(objective["userInfo"].front()["Position"], "珠宝设计师");
    EXPECT_EQ(call("center", "MemberContacts/UpdatePersonalResume")["status"], "1");

    // The company has no resume.
    EXPECT_EQ(call("center", "MemberContacts/GetCareerObjective", "561207")["status"], "0");
    auto refused = call("center", "MemberContacts/UpdatePersonalResume", "561207");
    EXPECT_EQ(refused["status"], "0");
    EXPECT_FALSE(refused["message"].get<std::string>().empty());
}

}  // namespace
}  // namespace sandbox
