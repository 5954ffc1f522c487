/*
 * Exercises a title button whose arrow stands right of its text and whose frame comes out five
 * points wider than the one set. Setting a title sizes the button, and a layout pass then places
 * label and image by the edge insets, so reading their frames needs layoutIfNeeded first. One test
 * hands the button to a navigation bar, which sets its frame again and again; another builds it
 * without the factory and expects the same look.
 */
#include "Classes/Kit/widgets/KQTitleButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

TEST(KQTitleButtonTest, WhiteBoldTitleWithAnArrowThatTurnsUpWhenSelected) {
    auto button = KQTitleButton::make();
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFont(17));
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), ui::Color::white());
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->name(), "navigationbar_arrow_down");
    EXPECT_EQ(button->imageForState(ui::ControlStateSelected)->name(), "navigationbar_arrow_up");

    button->setSelected(true);
    EXPECT_EQ(button->currentImage()->name(), "navigationbar_arrow_up");
    button->setHighlighted(true);
    // Highlighting is swallowed: the flag reads false right after being set to true.
    EXPECT_FALSE(button->isHighlighted());
}

TEST(KQTitleButtonTest, EveryNewFrameIsWidenedByFivePoints) {
    auto button = KQTitleButton::make(ui::Rect::make(10, 20, 100, 44));
    EXPECT_EQ(button->frame(), ui::Rect::make(10, 20, 105, 44));
    button->setFrame(ui::Rect::make(0, 0, 0, 30));
    EXPECT_EQ(button->frame(), ui::Rect::make(0, 0, 5, 30));
    // The five points go on the requested width, not on the present one: 0 + 5 gives 5 again,
    // where adding to the current frame would give 10.
    button->setFrame(ui::Rect::make(0, 0, 0, 30));
    EXPECT_EQ(button->frame(), ui::Rect::make(0, 0, 5, 30));
}

TEST(KQTitleButtonTest, AsTheNavigationTitleItKeepsItsWidthThroughLayoutPasses) {
    // Each layout pass of the bar sets the title view's frame again; the button once grew by
    // five points on every pass.
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto screen = std::make_shared<ui::ViewController>();
    auto title = KQTitleButton::make();
    title->setTitle(std::string("我的赞"));
    // Read after the title has sized the button and before the bar touches it, so the five points
    // are already in it.
    const double width = title->frame().width();
    screen->navigationItem().titleView = title;
    auto nav = ui::NavigationController::withRootViewController(screen);
    window->setRootViewController(nav);
    for (int pass = 0; pass < 4; ++pass) {
        nav->navigationBar()->setNeedsLayout();
        window->layoutIfNeeded();
    }
    ASSERT_EQ(title->superview().get(), nav->navigationBar().get());
    EXPECT_EQ(title->frame().width(), width);
    EXPECT_DOUBLE_EQ(title->frame().midX(), 187.5);
}

TEST(KQTitleButtonTest, ATitleSizesTheButtonAndTheArrowStandsRightOfIt) {
    auto button = KQTitleButton::make();
    button->setTitle(std::string("我的赞"));
    const double imageWidth = button->currentImage()->size().width;
    // A zero width would make the title inset checks below pass without proving a shift.
    ASSERT_GT(imageWidth, 0);
    button->layoutIfNeeded();
    const ui::Rect title = button->titleLabel()->frame();
    const ui::Rect image = button->imageView()->frame();
    ASSERT_GT(title.width(), 0);

    // The sum is rounded up before the five points are added: an arrow of 15 and a text of 48.2
    // give 64 + 5 = 69.
    EXPECT_EQ(button->frame().width(), std::ceil(imageWidth + title.width()) + 5);
    // The insets swap the default order of image before title. With an arrow of 15 and a text of
    // 48, the title moves 15 to the left and the arrow 48 + 5 = 53 to the right.
    EXPECT_EQ(button->titleEdgeInsets.left, -imageWidth);
    EXPECT_EQ(button->titleEdgeInsets.right, imageWidth);
    EXPECT_DOUBLE_EQ(button->imageEdgeInsets.left, title.width() + 5);
    EXPECT_DOUBLE_EQ(button->imageEdgeInsets.right, -title.width());

    // The title starts where the centred pair started; the arrow follows 5 points after it.
    const double pairStart = (button->bounds().width() - imageWidth - title.width()) / 2;
    EXPECT_DOUBLE_EQ(title.x(), pairStart);
    EXPECT_DOUBLE_EQ(image.x(), title.maxX() + 5);
    EXPECT_EQ(image.size, button->currentImage()->size());

    // A longer title moves the arrow with it.
    button->setTitle(std::string("我收到的评论"));
    button->layoutIfNeeded();
    EXPECT_GT(button->titleLabel()->frame().width(), title.width());
    EXPECT_DOUBLE_EQ(button->imageView()->frame().x(), button->titleLabel()->frame().maxX() + 5);
}

TEST(KQTitleButtonTest, MadeWithoutTheFactoryItTakesItsLookWhenFirstUsed) {
    // Nothing has styled the button yet; setting the title is its first use.
    auto button = std::make_shared<KQTitleButton>();
    button->setTitle(std::string("提到我的"));
    EXPECT_EQ(button->titleLabel()->font(), ui::Font::boldSystemFont(17));
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal)->name(), "navigationbar_arrow_down");
    EXPECT_EQ(button->titleLabel()->superview().get(), button.get());
}

}  // namespace
