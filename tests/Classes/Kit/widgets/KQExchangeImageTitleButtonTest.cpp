/*
 * Checks a button that puts its image after its title and resizes itself to fit them. Setting the
 * content and laying out moves both subviews and changes the button's size, while its origin
 * stays. The nib path must give the same font, title colour and background as make().
 */
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

TEST(KQExchangeImageTitleButtonTest, TheImageFollowsTheTitleThreePointsAfterIt) {
    auto button = KQExchangeImageTitleButton::make(ui::Rect::make(15, 27, 80, 30));
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFont(15));
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), ui::Color::white());
    EXPECT_EQ(button->backgroundColor(), ui::Color::clear());

    button->setImage(ui::Image::named("navigationbar_arrow_down"));
    button->setTitle(std::string("深圳"));
    button->layoutIfNeeded();
    const ui::Rect title = button->titleLabel()->frame();
    const ui::Rect image = button->imageView()->frame();
    EXPECT_EQ(title.x(), 0);
    EXPECT_GT(title.width(), 0);
    // Measured from the title's right edge, not from a fixed x, because the title's width depends
    // on how the font measures the text.
    EXPECT_DOUBLE_EQ(image.x(), title.maxX() + 3);
    EXPECT_EQ(image.size, (ui::Size{13, 7}));
    // Sized to fit the new content, keeping its place.
    EXPECT_EQ(button->frame().origin, (ui::Point{15, 27}));
    EXPECT_EQ(button->frame().size, button->sizeThatFits({}));

    button->setHighlighted(true);
    EXPECT_FALSE(button->isHighlighted());
}

TEST(KQExchangeImageTitleButtonTest, FromANibItKeepsTheSameLook) {
    auto button = std::make_shared<KQExchangeImageTitleButton>(ui::Rect::make(0, 0, 80, 30));
    // Red gives awakeFromNib something to overwrite, so the clear background below can't pass
    // merely by being a default.
    button->setBackgroundColor(ui::Color::red_());
    button->awakeFromNib();
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFont(15));
    EXPECT_EQ(button->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), ui::Color::white());
}

}  // namespace
