#include "Classes/Community/StatusUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "platform/base/Clock.h"
#include "platform/base/Reset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

class StatusUtilTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        StatusUtil::shareInstance().reset();
    }
};

std::string repeatedLetters(size_t count) {
    return std::string(count, 'a');
}

std::string repeatedHanzi(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "金";
    return text;
}

}  // namespace

// Each kind keeps its own clock, and only a success moves it. Ten seconds are ten at any
// uptime (each start later than the last one's end): a difference of two uptimes in doubles
// can fall short of them (from 6.4 s, 10 s read as 9.999...), which refused a post that was due.
TEST_F(StatusUtilTest, ARecentSuccessOfTheSameKindRefusesUntilTenSecondsPassed) {
    for (double uptime : {6.4, 30.3, 54.1, 40 * 86'400 + 0.3}) {
        SCOPED_TRACE(uptime);
        base::Clock::useManualAt(uptime);
        auto& util = StatusUtil::shareInstance();
        util.reset();
        EXPECT_TRUE(util.canSendStatus());
        EXPECT_TRUE(util.canSendReply());
        util.updateLastSendStatusTimestamp();
        EXPECT_TRUE(util.canSendReply());
        base::Clock::advance(4);
        EXPECT_FALSE(util.canSendStatus());
        EXPECT_TRUE(hudShows(StatusUtil::kTooSoonText));
        base::Clock::advance(6);
        EXPECT_TRUE(util.canSendStatus());

        util.updateLastSendReplyTimestamp();
        base::Clock::advance(9.5);
        EXPECT_FALSE(util.canSendReply());
        EXPECT_TRUE(util.canSendStatus());
    }
}

TEST_F(StatusUtilTest, TheTextIsCutAtOneHundredFortyUnitsWithoutHalvingACharacter) {
    struct Case {
        const char* name;
        std::string typed;
        std::string kept;
        const char* counter;
    };
    const std::vector<Case> cases = {
        {"empty", "", "", "0/140"},
        {"exactly 140", repeatedLetters(140), repeatedLetters(140), "140/140"},
        {"150 pasted", repeatedLetters(150), repeatedLetters(140), "140/140"},
        {"emoji across the limit", repeatedLetters(139) + "😀", repeatedLetters(139), "139/140"},
        {"emoji at the limit", repeatedLetters(138) + "😀b", repeatedLetters(138) + "😀", "140/140"},
        {"141 Chinese characters", repeatedHanzi(141), repeatedHanzi(140), "140/140"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceholderTextView text;
        ui::Label counter;
        text.setText(c.typed);
        StatusUtil::limitText(text, counter);
        EXPECT_EQ(text.text(), c.kept);
        EXPECT_EQ(counter.text(), c.counter);
    }
}

TEST_F(StatusUtilTest, MentionSlotsRefillFromTheChosenAndEmptyTheRest) {
    std::vector<std::shared_ptr<ui::Button>> slots;
    for (size_t i = 0; i < StatusUtil::kMentionSlots; ++i) slots.push_back(std::make_shared<ui::Button>());
    EXPECT_EQ(StatusUtil::beRemindUserId(slots), "");

    StatusUtil::fillMentionSlots(slots, {{.fansId = 561207}, {.fansId = 300101}, {.fansId = 300102}});
    EXPECT_EQ(StatusUtil::mentionedIds(slots), (std::vector<std::string>{"561207", "300101", "300102"}));
    EXPECT_EQ(StatusUtil::beRemindUserId(slots), "561207,300101,300102");

    // Fewer chosen the next time: the trailing slots are empty again.
    StatusUtil::fillMentionSlots(slots, {{.fansId = 300102}});
    EXPECT_EQ(StatusUtil::beRemindUserId(slots), "300102");
    StatusUtil::fillMentionSlots(slots, {});
    EXPECT_TRUE(StatusUtil::mentionedIds(slots).empty());
}

// A chosen user without a portrait used to leave the slot as bare as an empty one; every
// slot carries the "@" hint under whatever it shows.
TEST_F(StatusUtilTest, MentionSlotsShowTheHintWhenEmptyAndAPortraitOnceChosen) {
    std::vector<std::shared_ptr<ui::Button>> slots;
    for (size_t i = 0; i < 3; ++i)
        slots.push_back(StatusUtil::makeMentionSlot(ui::Rect::make(double(i) * 34, 0, 30, 30), i));
    const auto hint = ui::Image::named(StatusUtil::kMentionHintImage);
    ASSERT_NE(hint, nullptr);
    for (const auto& slot : slots) {
        EXPECT_EQ(slot->backgroundImageForState(ui::ControlStateNormal), hint);
        EXPECT_EQ(slot->imageForState(ui::ControlStateNormal), nullptr);
    }

    StatusUtil::fillMentionSlots(slots, {{.fansId = 561207, .userHeadPath = ""}, {.fansId = 300101}});
    for (size_t i : {0, 1}) {
        // Fitted to the slot: a button shows its image at the image's own size.
        const auto shown = slots[i]->imageForState(ui::ControlStateNormal);
        ASSERT_NE(shown, nullptr);
        slots[i]->layoutIfNeeded();
        EXPECT_EQ(slots[i]->imageView()->frame(), slots[i]->bounds());
    }
    EXPECT_EQ(slots[2]->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(slots[2]->backgroundImageForState(ui::ControlStateNormal), hint);
}

// Two mentioned users without portraits showed as the same silhouette, nameless: each filled slot
// names its user under it, and a company shows the company placeholder.
TEST_F(StatusUtilTest, MentionSlotsNameTheirUsersAndShowEachKindsPlaceholder) {
    auto screen = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 100));
    std::vector<std::shared_ptr<ui::Button>> slots;
    for (size_t i = 0; i < 3; ++i) {
        slots.push_back(StatusUtil::makeMentionSlot(ui::Rect::make(15 + double(i) * 34, 10, 30, 30), i));
        screen->addSubview(slots.back());
    }
    StatusUtil::fillMentionSlots(slots, {{.fansId = 300101, .userName = "李四", .userType = "0"},
                                         {.fansId = 300102, .userName = "张敏", .userType = "0"},
                                         {.fansId = 561207, .userName = "金辉珠宝", .userType = "1"}});
    const struct {
        const char* name;
        const char* placeholder;
    } shown[] = {{"李四", KQLoadeRemoteImage::kDefaultPortrait},
                 {"张敏", KQLoadeRemoteImage::kDefaultPortrait},
                 {"金辉珠宝", KQLoadeRemoteImage::kDefaultCompanyLogo}};
    double right = -1e9;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(shown[i].name);
        auto name = StatusUtil::mentionName(*slots[i]);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), shown[i].name);
        EXPECT_EQ(slots[i]->imageForState(ui::ControlStateNormal), ui::Image::named(shown[i].placeholder));
        // Under the slot, whole, and clear of the name beside it.
        const ui::Rect frame = name->convertRectToView(name->bounds(), screen.get());
        const ui::Rect slot = slots[i]->frame();
        EXPECT_GE(frame.minY(), slot.maxY());
        EXPECT_LE(ui::singleLineWidth(shown[i].name, name->effectiveFont()), frame.width());
        EXPECT_GE(frame.minX(), right);
        right = frame.maxX();
    }
    // Emptied again: no name stays.
    StatusUtil::fillMentionSlots(slots, {});
    for (const auto& slot : slots) EXPECT_EQ(StatusUtil::mentionName(*slot)->text(), "");
}

// A test that posted leaves no wait to the next one in its process.
TEST_F(StatusUtilTest, TheResetForTestsForgetsThePosts) {
    auto& util = StatusUtil::shareInstance();
    util.updateLastSendStatusTimestamp();
    util.updateLastSendReplyTimestamp();
    base::resetForTests();
    EXPECT_TRUE(util.canSendStatus());
    EXPECT_TRUE(util.canSendReply());
}
