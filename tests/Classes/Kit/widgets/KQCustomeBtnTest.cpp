/*
 * Checks how a KQCustomeBtn splits its space between an image and a title, and how it is set up in
 * code and from a nib. The split is read twice, from the rect methods and from the frames that
 * layout gives the subviews, so the two must agree.
 */
#include "Classes/Kit/widgets/KQCustomeBtn.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

TEST(KQCustomeBtnTest, TheImageTakesTheTopAndTheTitleTheRest) {
    struct Case {
        ui::Size size;
        ui::Rect image;
        ui::Rect title;
    };
    // The image takes 65% of the height, and the title starts 5 points above the image's bottom
    // and runs to the button's bottom: for 80 points, 80 * 0.65 = 52, 52 - 5 = 47 and 80 - 47 =
    // 33. A zero size still gives a title at -5, 5 points high.
    const Case cases[] = {
        {{60, 80}, ui::Rect::make(0, 0, 60, 52), ui::Rect::make(0, 47, 60, 33)},
        {{100, 100}, ui::Rect::make(0, 0, 100, 65), ui::Rect::make(0, 60, 100, 40)},
        {{0, 0}, ui::Rect::make(0, 0, 0, 0), ui::Rect::make(0, -5, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width);
        auto button = KQCustomeBtn::make(ui::Rect::make(20, 30, c.size.width, c.size.height));
        const ui::Rect content = button->contentRectForBounds(button->bounds());
        EXPECT_EQ(button->imageRectForContentRect(content), c.image);
        EXPECT_EQ(button->titleRectForContentRect(content), c.title);
        button->setImage(ui::Image::named("star_fullselected"));
        button->setTitle(std::string("职位管理"));
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame(), c.image);
        EXPECT_EQ(button->titleLabel()->frame(), c.title);
    }
}

TEST(KQCustomeBtnTest, InCodeAndFromANibItGetsItsOwnLook) {
    auto coded = KQCustomeBtn::make(ui::Rect::make(0, 0, 60, 80));
    EXPECT_EQ(coded->imageView()->contentMode(), ui::ContentMode::Center);
    EXPECT_EQ(coded->titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(coded->titleLabel()->font(), ui::Font::systemFont(11));
    EXPECT_EQ(coded->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(218, 218, 218));
    EXPECT_EQ(coded->titleColorForState(ui::ControlStateSelected), ui::Color::rgb255(97, 199, 197));

    // awakeFromNib is called by hand, as no nib is loaded here. It must keep a font already set,
    // and it fits the image to its aspect where make() centres it.
    auto fromNib = std::make_shared<KQCustomeBtn>(ui::Rect::make(0, 0, 60, 80));
    fromNib->titleLabel()->setFont(ui::Font::systemFont(13));  // what the nib says
    fromNib->awakeFromNib();
    EXPECT_EQ(fromNib->imageView()->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(fromNib->titleLabel()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(fromNib->titleLabel()->font(), ui::Font::systemFont(13));
}

}  // namespace
