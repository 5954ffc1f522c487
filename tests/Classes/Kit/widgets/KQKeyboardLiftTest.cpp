#include "Classes/Kit/widgets/KQKeyboardLift.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
// The page under a navigation bar, as the overlays' hosts are.
constexpr double kAreaY = 64;
// The keyboard's top in the area's coordinates.
constexpr double kKeyboardTop = kHeight - ui::Window::kKeyboardHeight - kAreaY;

// A panel on a screen-sized cover laid over an area of the window from 20 points above it, as
// the invitation form is.
class KQKeyboardLiftTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, kWidth, kHeight));
        window->makeKeyAndVisible();
    }
    // The panel rests with its top at panelTop of the area's coordinates.
    void lay(double areaHeight, double panelTop, double panelHeight) {
        area = std::make_shared<ui::View>(ui::Rect::make(0, kAreaY, kWidth, areaHeight));
        window->addSubview(area);
        cover = std::make_shared<ui::View>(ui::Rect::make(0, -20, kWidth, kHeight));
        area->addSubview(cover);
        panel = std::make_shared<ui::View>(ui::Rect::make(20, panelTop + 20, kWidth - 40, panelHeight));
        cover->addSubview(panel);
    }
    void keyboard(bool up) {
        const ui::Rect down = ui::Rect::make(0, kHeight, kWidth, ui::Window::kKeyboardHeight);
        const ui::Rect shown = window->keyboardFrame();
        window->postKeyboardFrame(up ? down : shown, up ? shown : down, ui::Window::kKeyboardDuration);
    }
    double lift() const { return -panel->transform().ty; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> area, cover, panel;
};

TEST_F(KQKeyboardLiftTest, TheKeyboardLiftsThePanelClearOfItWithinTheAreaAndTheCapAndItsLeavingPutsItBack) {
    struct Case {
        const char* name;
        double areaHeight;
        double panelTop;
        double panelHeight;
        std::optional<double> cap;
        double lift;
    };
    const double bottom = 250 + 280 + KQKeyboardLift::kGap;
    const Case cases[] = {
        {"its bottom the gap above the keyboard", 603, 250, 280, std::nullopt, bottom - kKeyboardTop},
        {"no further than the cap", 603, 250, 280, 100, 100},
        {"its top no nearer than the gap to the area's", 603, 50, 400, std::nullopt,
         50 - KQKeyboardLift::kGap},
        {"the area's top before the cap", 603, 50, 400, 100, 50 - KQKeyboardLift::kGap},
        {"clear of the keyboard already: it stays", 603, 20, 200, std::nullopt, 0},
        // The cover is the screen's size whatever the area's: what overflows a short area is
        // lifted all the same, although the keyboard's top is below the area's bottom.
        {"over an area shorter than the keyboard's top", 300, 250, 280, std::nullopt, bottom - kKeyboardTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay(c.areaHeight, c.panelTop, c.panelHeight);
        KQKeyboardLift keyboardLift(c.cap);
        keyboardLift.follow(panel, area);
        keyboard(true);
        EXPECT_DOUBLE_EQ(lift(), c.lift);
        EXPECT_DOUBLE_EQ(keyboardLift.liftAbove(window->keyboardFrame()), c.lift);
        keyboard(false);
        EXPECT_EQ(panel->transform(), ui::AffineTransform::identity());
        area->removeFromSuperview();
    }
}

TEST_F(KQKeyboardLiftTest, OnlyTheFollowedPanelOnTheWindowMovesAndNothingAfterTheLiftEnds) {
    lay(603, 250, 280);
    auto other = std::make_shared<ui::View>(ui::Rect::make(20, 300, kWidth - 40, 280));
    cover->addSubview(other);
    auto keyboardLift = std::make_unique<KQKeyboardLift>();
    keyboardLift->follow(other, area);
    keyboardLift->follow(panel, area);
    keyboard(true);
    EXPECT_GT(lift(), 0);
    EXPECT_EQ(other->transform(), ui::AffineTransform::identity());

    // Off the window there is nothing to clear: it rests.
    area->removeFromSuperview();
    keyboard(true);
    EXPECT_EQ(panel->transform(), ui::AffineTransform::identity());
    window->addSubview(area);
    keyboard(true);
    const double lifted = lift();
    EXPECT_GT(lifted, 0);

    // Stopped, it leaves the panel where it is; ended, it hears nothing more.
    keyboardLift->stop();
    keyboard(false);
    EXPECT_DOUBLE_EQ(lift(), lifted);
    EXPECT_DOUBLE_EQ(keyboardLift->liftAbove(window->keyboardFrame()), 0);
    keyboardLift->follow(panel, area);
    keyboardLift.reset();
    keyboard(false);
    EXPECT_DOUBLE_EQ(lift(), lifted);
}

}  // namespace
