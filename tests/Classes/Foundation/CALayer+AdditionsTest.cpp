/*
 * Checks that a view's corner radius comes out as its height times a number, and that colours
 * given to a bare layer can be read back unchanged.
 */
#include "Classes/Foundation/CALayer+Additions.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/View.h"

namespace {

TEST(CALayerAdditionsTest, CornerRadiusFollowsTheBoundsHeight) {
    struct Case {
        ui::Rect frame;
        double number;
        double radius;
    };
    const Case cases[] = {
        {ui::Rect::make(0, 0, 70, 70), 0.5, 35},  // a circle
        {ui::Rect::make(5, 5, 200, 40), 0.5, 20},
        {ui::Rect::make(0, 0, 60, 30), 0.1, 3},
        {ui::Rect::make(0, 0, 60, 0), 0.5, 0},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<ui::View>(c.frame);
        // Width and origin play no part: the 200 by 40 frame at (5, 5) with 0.5 gives 40 * 0.5 =
        // 20.
        Additions::setCornerRadiusWithSelfHeight(*view, c.number);
        EXPECT_DOUBLE_EQ(view->layer().cornerRadius, c.radius);
    }
}

TEST(CALayerAdditionsTest, BorderAndShadowColours) {
    ui::Layer layer;
    const auto red = ui::Color::rgb255(255, 0, 0);
    const auto gray = ui::Color::gray().withAlpha(0.4);
    Additions::setBorderColorFromUIColor(layer, red);
    Additions::setShadowColorFromUIColor(layer, gray);
    EXPECT_EQ(layer.borderColor, red);
    // The shadow colour can be empty, so it is checked before being dereferenced.
    ASSERT_TRUE(layer.shadowColor);
    EXPECT_EQ(*layer.shadowColor, gray);
}

}  // namespace
