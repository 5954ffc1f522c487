#include "im/kit/core/VXKitUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace {

int64_t at(const std::string& shanghaiTime) {
    auto date = base::dates::parse(shanghaiTime, "yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(date.has_value()) << shanghaiTime;
    return static_cast<int64_t>(date ? date->secondsSince1970 : 0);
}

TEST(VXKitUtilityTest, TimeTextsForTheListAndAboveMessages) {
    base::Clock::setNow(static_cast<double>(at("2026-03-10 10:00:00")));
    struct Case {
        const char* sent;
        const char* list;
        const char* chat;
    };
    const Case cases[] = {
        {"2026-03-10 09:05:00", "09:05", "09:05"},
        {"2026-03-10 00:00:00", "00:00", "00:00"},
        {"2026-03-09 23:59:00", "昨天", "昨天 23:59"},
        {"2026-03-09 00:00:00", "昨天", "昨天 00:00"},
        {"2026-03-08 23:59:00", "2026-03-08", "2026-03-08 23:59"},
        {"2025-12-31 08:30:00", "2025-12-31", "2025-12-31 08:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VXKitUtility::ConvertMessageTime(at(c.sent)), c.list) << c.sent;
        EXPECT_EQ(VXKitUtility::ConvertChatMessageTime(at(c.sent)), c.chat) << c.sent;
    }
}

std::shared_ptr<VXMessageContent> discussion(int64_t type, std::string operatorId, std::string extension) {
    return VXDiscussionNotificationMessage::notificationWithType(type, std::move(operatorId), std::move(extension));
}

TEST(VXKitUtilityTest, DigestsOfEveryKindOfContent) {
    VXIMClient::sharedVXIMClient().setCurrentUserInfo(std::make_shared<VXUserInfo>("238514", "林晓", std::nullopt));
    auto& cache = VXUserInfoCache::sharedCache();
    cache.insertOrUpdateUserInfo(std::make_shared<VXUserInfo>("561207", "周师傅", std::nullopt), "561207");
    cache.insertOrUpdateUserInfo(std::make_shared<VXUserInfo>("69135588", "", std::nullopt), "69135588");

    auto image = VXImageMessage::messageWithImageURI(std::string("/tmp/a.jpg"));
    struct Case {
        const char* what;
        std::shared_ptr<VXMessageContent> content;
        std::optional<std::string> digest;
    };
    const std::vector<Case> cases = {
        {"text", VXTextMessage::messageWithContent("下午来面试"), "下午来面试"},
        {"information", VXInformationNotificationMessage::notificationWithMessage("已加为好友", std::nullopt),
         "已加为好友"},
        {"image: its type name", image, "[图片]"},
        {"own digest", VXRealTimeLocationStartMessage::messageWithExtra(std::nullopt), "开始位置共享"},
        {"invited by another, three members", discussion(1, "777", "1,2,3"), "user<777> 邀请 3 位成员 加入了讨论组"},
        {"invited me, by a known name", discussion(1, "561207", " 238514\n"), "周师傅 邀请 你 加入了讨论组"},
        {"blank after the comma stays", discussion(1, "238514", "561207, 1"), "你 邀请 2 位成员 加入了讨论组"},
        {"one other member, empty name", discussion(4, "238514", "69135588"), "你 将 user<69135588> 移出了讨论组"},
        {"quit", discussion(2, "561207", ""), "周师傅 退出了讨论组"},
        {"renamed, blanks kept", discussion(3, "238514", " 金匠 "), "你 修改讨论组名称为 \" 金匠 \""},
        {"invitations closed", discussion(5, "561207", "1"), "周师傅 关闭了 成员邀请"},
        {"invitations opened", discussion(5, "561207", "0"), "周师傅 开启了 成员邀请"},
        {"unknown discussion event", discussion(9, "561207", ""), std::nullopt},
        {"friend request from a known name",
         VXContactNotificationMessage::notificationWithOperation("Request", "561207", "238514", "hi", std::nullopt),
         "来自周师傅的好友请求"},
        {"friend request from nobody known",
         VXContactNotificationMessage::notificationWithOperation("Request", "4242", "238514", "hi", std::nullopt),
         "新的好友请求"},
        {"no content", nullptr, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(VXKitUtility::formatMessage(c.content.get()), c.digest) << c.what;
    // A class the strings table does not know gives its object name.
    EXPECT_EQ(VXKitUtility::localizedDescription(VXMessageContent()), "[消息]");
}

using Texts = std::map<std::string, std::string>;

Texts vxOf(const base::UserInfo& info) {
    auto it = info.find("vx");
    if (it == info.end()) return {};
    const auto* vx = std::any_cast<Texts>(&it->second);
    return vx ? *vx : Texts{};
}

TEST(VXKitUtilityTest, NotificationUserInfoPerConversationType) {
    const std::map<unsigned, std::optional<std::string>> codes = {
        {0, std::nullopt}, {1, "PR"},  {2, "DS"}, {3, "GRP"}, {4, std::nullopt}, {5, "CS"},
        {6, "SYS"},        {7, "MC"},  {8, "MP"}, {9, "PH"},  {10, std::nullopt}};
    for (const auto& [type, code] : codes) {
        auto info = VXKitUtility::getNotificationUserInfoDictionary(type, "561207", "238514", "VX:TxtMsg", 42);
        ASSERT_EQ(info.has_value(), code.has_value()) << type;
        if (!info) continue;
        const auto vx = vxOf(*info);
        const std::map<std::string, std::string> expected{
            {"cType", *code}, {"fId", "561207"}, {"oName", "VX:TxtMsg"}, {"tId", "238514"}, {"mId", "42"}};
        EXPECT_EQ(vx, expected) << type;
    }

    VXMessage message(VXConversationTypeGroup, "800001", VXMessageDirectionReceive, 7,
                      VXTextMessage::messageWithContent("大家好"));
    message.senderUserId = "561207";
    message.objectName = "VX:TxtMsg";
    auto fromMessage = VXKitUtility::getNotificationUserInfoDictionary(message);
    ASSERT_TRUE(fromMessage);
    EXPECT_EQ(vxOf(*fromMessage).at("mId"), "7");

    auto withoutId = VXKitUtility::getNotificationUserInfoDictionary(1, "561207", "561207",
                                                                     *VXTextMessage::messageWithContent("在吗"));
    ASSERT_TRUE(withoutId);
    const std::map<std::string, std::string> expected{
        {"cType", "PR"}, {"fId", "561207"}, {"oName", "VX:TxtMsg"}, {"tId", "561207"}};
    EXPECT_EQ(vxOf(*withoutId), expected);
    EXPECT_FALSE(VXKitUtility::getNotificationUserInfoDictionary(4, "561207", "room", *VXTextMessage::messageWithContent("")));
}

TEST(VXKitUtilityTest, ImagesOfTheBundleAreSharedWhileHeldAndReadAgainOnceFreed) {
    const std::string resources = base::files::join(base::paths::documents(), "resources");
    const std::string image = base::files::join(resources, "Vexaro.bundle/dot.png");
    ASSERT_TRUE(base::files::createDirectories(base::files::join(resources, "Vexaro.bundle")));
    auto png = ui::Image::withColor(ui::Color::rgb(0, 0.5, 1), {2, 2})->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(base::files::writeAtomically(image, *png));
    const char* previous = std::getenv("KQX_RESOURCES");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("KQX_RESOURCES", resources.c_str(), 1);

    EXPECT_EQ(VXKitUtility::imageNamed("no_such_image", "Vexaro.bundle"), nullptr);
    EXPECT_EQ(VXKitUtility::imageNamed("no_such_image", "Vexaro.bundle"), nullptr);  // tried again
    auto held = VXKitUtility::imageNamed("dot", "Vexaro.bundle");
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(base::files::remove(image));
    EXPECT_EQ(VXKitUtility::imageNamed("dot", "Vexaro.bundle"), held) << "shared while someone holds it";
    held.reset();
    EXPECT_EQ(VXKitUtility::imageNamed("dot", "Vexaro.bundle"), nullptr) << "read from disk again once freed";

    if (saved)
        setenv("KQX_RESOURCES", saved->c_str(), 1);
    else
        unsetenv("KQX_RESOURCES");
}

TEST(VXKitUtilityTest, AnImageOfAColour) {
    auto red = VXKitUtility::createImageWithColor(ui::Color::rgb(1, 0, 0));
    ASSERT_NE(red, nullptr);
    EXPECT_DOUBLE_EQ(red->size().width, 1);
    EXPECT_DOUBLE_EQ(red->size().height, 1);
    const ui::Color pixel = red->pixelColor(0, 0);
    EXPECT_NEAR(pixel.red, 1, 0.01);
    EXPECT_NEAR(pixel.green, 0, 0.01);
    EXPECT_NEAR(pixel.alpha, 1, 0.01);
}

}  // namespace
