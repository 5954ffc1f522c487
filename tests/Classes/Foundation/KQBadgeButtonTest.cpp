/*
 * Checks how a badge button turns its value into what is drawn: a bare dot, a number on the badge
 * artwork, or nothing at all. Each test makes its own button, sets values on it and reads back the
 * hidden state, title and frame, so the tests share no state.
 */
#include "Classes/Foundation/KQBadgeButton.h"

#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace {

TEST(KQBadgeButtonTest, StartsHiddenAndUntouchable) {
    auto badge = KQBadgeButton::make();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    EXPECT_NE(badge->currentBackgroundImage(), nullptr);
}

TEST(KQBadgeButtonTest, ValuesShowADotANumberOrNothing) {
    auto badge = KQBadgeButton::make();
    const ui::Size image = badge->currentBackgroundImage()->size();
    // The expected width follows the font's own metrics: the width of "12" in the 11-point system
    // font plus 10 points of padding.
    const double twelveWidth = ui::singleLineWidth("12", ui::Font::systemFont(11)) + 10;
    struct Case {
        std::optional<std::string> value;
        bool hidden;
        std::optional<std::string> title;
        ui::Size size;
    } cases[] = {
        {".", false, std::nullopt, {10, 10}},
        {"7", false, "7", image},
        {"12", false, "12", {twelveWidth, image.height}},
        {"0", true, std::nullopt, {}},
        {std::nullopt, true, std::nullopt, {}},
        {"abc", true, std::nullopt, {}},
        {"", true, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(none)"));
        badge->setBadgeValue(".");  // start from a shown badge
        badge->setBadgeValue(c.value);
        EXPECT_EQ(badge->badgeValue(), c.value);
        EXPECT_EQ(badge->isHidden(), c.hidden);
        // A hidden badge's title and size are not compared, which is why the hidden cases leave
        // those fields empty.
        if (c.hidden) continue;
        EXPECT_EQ(badge->currentTitle(), c.title);
        EXPECT_DOUBLE_EQ(badge->frame().width(), c.size.width);
        EXPECT_DOUBLE_EQ(badge->frame().height(), c.size.height);
    }
}

TEST(KQBadgeButtonTest, ATwoDigitBadgeIsWiderThanTheImageWhenItsTextIs) {
    auto badge = KQBadgeButton::make();
    badge->setBadgeValue("7");
    const double single = badge->frame().width();
    badge->setBadgeValue("128");
    EXPECT_GT(badge->frame().width(), single);
}

}  // namespace
