// The demo backend's look-ups of one messaging user and one group, against the checked-in data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "sandbox/GroupService.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

constexpr int kGroupType = GroupService::kGroup;

class MessagingContactsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json lookUp(const std::string& action, const std::string& header, const std::string& id,
                          const std::string& caller = "238514", const std::string& password = "demo123") {
        return signedInCall("contacts", "VexaroContacts/" + action,
                            {{header, sandbox::testing::requestForm(id)}}, caller, password);
    }
};

TEST_F(MessagingContactsBackendTest, EachDemoUserComesWithItsNameAndAPortraitServedOnLoopback) {
    const struct {
        const char* userId;
        const char* name;
    } cases[] = {{"238514", "林晓雨"}, {"561207", "金辉珠宝"}, {"69135588", "求职游客"},
                 // Companies that chat without an account of their own, by their company name.
                 {"562310", "广州番禺铂雅首饰厂"}, {"563418", "上海瑞玉翡翠工作室"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        auto answer = lookUp("GetSingleUserInfo", "clientUserId", c.userId, "561207");
        ASSERT_EQ(answer.value("status", ""), "1");
        const auto& row = answer["userInfo"].at(0);
        EXPECT_EQ(row.value("UserId", ""), c.userId);
        EXPECT_EQ(row.value("UserName", ""), c.name);
        const auto portrait = served(row.value("HeadPortraitPath", ""));
        ASSERT_TRUE(portrait.has_value()) << row.dump();
        EXPECT_EQ(portrait->substr(1, 3), "PNG");
    }
}

TEST_F(MessagingContactsBackendTest, UnknownIdsAndStrangersAreRefused) {
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "999999").value("status", ""), "0");
    EXPECT_EQ(lookUp("GetChatGroupInfo", "groupId", "999999").value("status", ""), "0");
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "").value("status", ""), "0");
    // Without the caller's password nobody is looked up.
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "561207", "238514", "wrong").value("status", ""), "0");
    // The looked-up id is required.
    EXPECT_NE(signedInCall("contacts", "VexaroContacts/GetChatGroupInfo").value("status", ""), "1");
}

TEST_F(MessagingContactsBackendTest, TheDemoGroupIsTheMessagingServicesGroupWithItsOwnerMarked) {
    auto member = lookUp("GetChatGroupInfo", "groupId", "800001", "238514");
    ASSERT_EQ(member.value("status", ""), "1");
    const auto& row = member["userInfo"].at(0);
    EXPECT_EQ(row.value("GroupId", ""), "800001");
    EXPECT_EQ(row.value("GroupName", ""), "珠宝设计交流群");
    EXPECT_EQ(row.value("Purview", ""), "0");
    EXPECT_EQ(row.value("ItemCount", ""), "3");
    EXPECT_TRUE(served(row.value("GroupHeadPath", "")).has_value()) << row.dump();

    auto owner = lookUp("GetChatGroupInfo", "groupId", "800001", "561207");
    EXPECT_EQ(owner["userInfo"].at(0).value("Purview", ""), "100");

    // One world: the messaging service's demo group has the members the backend lists.
    GroupService groups;
    groups.seedDemo();
    std::ifstream in(kqx::testing::demoDataFolder() + "/chatgroups.json");
    const auto file = nlohmann::json::parse(in);
    const auto listed = file["groups"].at(0)["Members"].get<std::vector<std::string>>();
    EXPECT_EQ(groups.nameOf(kGroupType, "800001"), row.value("GroupName", ""));
    auto seeded = groups.membersOf(kGroupType, "800001");
    std::sort(seeded.begin(), seeded.end());
    auto sortedListed = listed;
    std::sort(sortedListed.begin(), sortedListed.end());
    EXPECT_EQ(seeded, sortedListed);
}

}  // namespace
}  // namespace sandbox
