#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "platform/kits/Push.h"

namespace {

using Text = std::optional<std::string>;

// The messaging store does not exist yet, so the library's unread count is 0 in every case here.
TEST(KQUnreadMessagesCountTest, BadgeTextsAndIconNumber) {
    struct Case {
        Text recruit, chat, dynamic, my;
        std::string recruitBadge, dynamicBadge, chatBadge;
        int64_t icon;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "0", "0", "0", 0},
        {"1", std::nullopt, std::nullopt, std::nullopt, ".", "0", "0", 1},
        {std::nullopt, std::nullopt, "5", std::nullopt, "0", ".", "0", 5},
        {"0", "12", "0", "3", "0", "0", "12", 15},
        {"3", "-3", "2", "1", ".", ".", "0", 3},  // the floor applies to the chat text only
        {"-1", "0", "abc", "", ".", "0", "0", -1},
        {" 7", "4x", "0", "2", ".", "0", "4", 13},
        {"99999999999", "1", "0", "0", ".", "0", "1", 2147483647LL + 1},  // texts clamp to 32 bits
    };
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    for (const Case& c : cases) {
        keeper.setRecruitCount(c.recruit);
        keeper.setChatCount(c.chat);
        keeper.setDynamicCount(c.dynamic);
        keeper.setMyCount(c.my);
        EXPECT_EQ(keeper.recruitBadgeValue(), c.recruitBadge) << c.recruit.value_or("nil");
        EXPECT_EQ(keeper.dynamicBadgeValue(), c.dynamicBadge) << c.dynamic.value_or("nil");
        EXPECT_EQ(keeper.chatBadgeValue(), c.chatBadge) << c.chat.value_or("nil");
        EXPECT_EQ(keeper.appIconBadgeNumber(), c.icon);
        EXPECT_EQ(keeper.myCount(), c.my);
    }
}

TEST(KQUnreadMessagesCountTest, RemotePayloadRaisesPersonalAndChatCounts) {
    struct Case {
        const char* name;
        Text myBefore, chatBefore;
        const char* payload;
        std::string myAfter, chatAfter;
    };
    const Case cases[] = {
        {"numbers", std::nullopt, "4", R"({"businesskey":{"myself":2,"chat":1}})", "2", "5"},
        {"no businesskey", std::nullopt, std::nullopt, R"({"aps":{"alert":"hi"}})", "0", "0"},
        {"numeric texts", "3", "1", R"({"businesskey":{"myself":"4","chat":"-1"}})", "7", "0"},
        {"one key missing", "1", "1", R"({"businesskey":{"chat":2}})", "1", "3"},
        {"businesskey not an object", "1", "2", R"({"businesskey":"myself"})", "1", "2"},
        {"odd values", "x", "2", R"({"businesskey":{"myself":null,"chat":[1]}})", "0", "2"},
        {"not an object at all", "6", std::nullopt, R"([1,2])", "6", "0"},
        {"huge", "9223372036854775807", "0", R"({"businesskey":{"myself":5,"chat":2.9}})",
         "9223372036854775807", "2"},
    };
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    for (const Case& c : cases) {
        keeper.setUpdateUnreadMessagesCountBlock(nullptr);
        keeper.setMyCount(c.myBefore);
        keeper.setChatCount(c.chatBefore);
        int calls = 0;
        keeper.setUpdateUnreadMessagesCountBlock([&] { ++calls; });
        keeper.updateUnreadMessagesCountWithNotificationDictionary(nlohmann::json::parse(c.payload));
        EXPECT_EQ(keeper.myCount(), c.myAfter) << c.name;
        EXPECT_EQ(keeper.chatCount(), c.chatAfter) << c.name;
        EXPECT_EQ(calls, 3) << c.name;
    }
}

TEST(KQUnreadMessagesCountTest, EveryChangeCallsTheLastInstalledBlock) {
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    // Before the first tab bar there is no block: setters only store.
    keeper.setRecruitCount("1");
    EXPECT_EQ(keeper.recruitCount(), "1");

    int first = 0;
    int second = 0;
    keeper.setUpdateUnreadMessagesCountBlock([&] { ++first; });
    keeper.setUpdateUnreadMessagesCountBlock([&] { ++second; });
    keeper.setRecruitCount("0");
    keeper.setChatCount("2");
    keeper.setDynamicCount("3");
    keeper.setMyCount("4");
    keeper.needsUpdateUnreadMessagesCount();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 5);
    ASSERT_TRUE(static_cast<bool>(keeper.updateUnreadMessagesCountBlock()));
}

TEST(KQUnreadMessagesCountTest, ABlockMayReplaceItselfWhileRunning) {
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    int replaced = 0;
    int replacement = 0;
    keeper.setUpdateUnreadMessagesCountBlock([&] {
        ++replaced;
        keeper.setUpdateUnreadMessagesCountBlock([&] { ++replacement; });
    });
    keeper.needsUpdateUnreadMessagesCount();
    keeper.needsUpdateUnreadMessagesCount();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(replacement, 1);
}

TEST(KQUnreadMessagesCountTest, IconBadgeGoesToTheApplicationAndThePushService) {
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    std::optional<int64_t> iconBadge;
    keeper.setAppIconBadgeSink([&](int64_t n) { iconBadge = n; });
    keeper.setRecruitCount("1");
    keeper.setChatCount("2");
    keeper.setDynamicCount("5");
    keeper.setMyCount("3");
    keeper.updateAppIconBadge();
    EXPECT_EQ(iconBadge, 11);
    EXPECT_EQ(kits::Push::shared().badge(), 11);

    // A payload changes the counts but not the icon until the next badge update.
    keeper.updateUnreadMessagesCountWithNotificationDictionary(
        nlohmann::json::parse(R"({"businesskey":{"myself":1,"chat":1}})"));
    EXPECT_EQ(iconBadge, 11);
    keeper.updateAppIconBadge();
    EXPECT_EQ(iconBadge, 13);
    EXPECT_EQ(kits::Push::shared().badge(), 13);
}

TEST(KQUnreadMessagesCountTest, CountsStartAgainForEachTest) {
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    EXPECT_FALSE(keeper.recruitCount().has_value());
    EXPECT_FALSE(keeper.chatCount().has_value());
    EXPECT_FALSE(keeper.dynamicCount().has_value());
    EXPECT_FALSE(keeper.myCount().has_value());
    EXPECT_FALSE(static_cast<bool>(keeper.updateUnreadMessagesCountBlock()));
}

}  // namespace
