/*
 * Compares the no-clip scroll view with a plain one of the same frame, using a card that lies
 * wholly outside both. Hit testing and a full touch must reach the card in the first and miss it
 * in the second.
 */
#include "Classes/Foundation/NOClipScrollView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

TEST(NOClipScrollViewTest, SubviewsOutsideItsBoundsStillTakeTouches) {
    struct Case {
        const char* name;
        std::shared_ptr<ui::ScrollView> scrollView;
        bool reachesCard;
    };
    const Case cases[] = {
        {"no-clip", std::make_shared<NOClipScrollView>(ui::Rect::make(100, 100, 100, 100)), true},
        {"plain", std::make_shared<ui::ScrollView>(ui::Rect::make(100, 100, 100, 100)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        window->addSubview(c.scrollView);
        // A card right of the strip, as paging strips narrower than their cards have.
        auto card = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(120, 10, 60, 60));
        int taps = 0;
        card->addTarget(this, ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
        c.scrollView->addSubview(card);

        // The strip covers x 100 to 200 in the window. This point is (250, 140), or (150, 40)
        // inside the strip: on the card, which spans 120 to 180 by 10 to 70, but 50 points past
        // the strip's right edge.
        const ui::Point onCard{100 + 150, 100 + 40};
        EXPECT_EQ(window->hitTest(onCard) == card, c.reachesCard);
        window->touchBegan(1, onCard);
        window->touchEnded(1, onCard);
        EXPECT_EQ(taps, c.reachesCard ? 1 : 0);
    }
    EXPECT_TRUE(NOClipScrollView().pointInside({-1000, 5000}));
}

}  // namespace
