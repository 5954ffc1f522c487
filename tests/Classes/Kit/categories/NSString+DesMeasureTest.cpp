#include <gtest/gtest.h>

#include <cmath>

#include "Classes/Kit/categories/NSString+DesMeasure.h"

TEST(DesMeasure, WidthLimitWrapsAndUnlimitedWidthKeepsOneLine) {
    const ui::Font font = ui::Font::systemFont(14);
    const std::string text = "水贝珠宝城诚聘销售顾问，待遇从优，欢迎有经验者加入我们的团队。";
    const ui::Size one = Des::sizeWithFont(text, font);
    const ui::Size wrapped = Des::sizeWithFont(text, font, 120);
    EXPECT_NEAR(one.height, font.lineHeight(), 1.0);
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GE(wrapped.height, 3 * one.height - 1);
    EXPECT_EQ(Des::sizeWithFont("", font), (ui::Size{0, 0}));
    // A text with a line break measures two lines even without a width limit.
    EXPECT_NEAR(Des::sizeWithFont("一\n二", font).height, 2 * one.height, 1.0);
}
