#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

// The seeker's home tab as the demo data answers it.
class SeekerHomeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json call(const std::string& root, const std::string& action, const std::string& userId = "238514",
                        const std::string& password = "demo123") {
        return signedInCall(root, action, {}, userId, password);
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
            auto image = served(page["paPath"].get<std::string>());
            ASSERT_TRUE(image);
            EXPECT_EQ(image->substr(1, 3), "PNG");
        }
        EXPECT_EQ(home["hotList"].size(), 3u);
        for (const auto& tile : home["hotList"]) EXPECT_TRUE(served(tile["Path"].get<std::string>()));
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
