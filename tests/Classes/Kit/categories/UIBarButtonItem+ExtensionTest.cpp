/*
 * Tests a bar button item built from an action and two image names, by looking at the button
 * inside it and sending it touches. The fixture writes real PNG files and points KQX_RESOURCES at
 * their folder, so image names resolve to pictures of known size.
 */
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/Files.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Resources in the test's sandbox: "bar_back" (20 x 30) and "bar_back_high" (22 x 32).
class UIBarButtonItemExtensionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string folder = base::files::join(kqx::testing::sandboxHome(), "resources");
        ASSERT_TRUE(base::files::createDirectories(folder));
        writePng(folder + "/bar_back.png", 20, 30);
        writePng(folder + "/bar_back_high.png", 22, 32);
        setenv("KQX_RESOURCES", folder.c_str(), 1);
    }
    void TearDown() override { unsetenv("KQX_RESOURCES"); }

    // A failed ASSERT leaves only this helper and SetUp goes on, but gtest then skips the test
    // body because a fatal failure was recorded.
    static void writePng(const std::string& path, int width, int height) {
        auto png = ui::Image::withColor(ui::Color::black(), {double(width), double(height)})->pngData();
        ASSERT_TRUE(png);
        ASSERT_TRUE(base::files::writeAtomically(path, *png));
    }
};

TEST_F(UIBarButtonItemExtensionTest, ACustomButtonWithBothImagesSizedToTheCurrentOne) {
    int taps = 0;
    // Only the address of this int matters: it is the key under which the action is registered and
    // later removed.
    int owner = 0;
    auto item = Extension::itemWithTarget(
        &owner, [&] { ++taps; }, "bar_back", "bar_back_high");
    ASSERT_TRUE(item);
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
    EXPECT_EQ(button->imageForState(ui::ControlStateNormal), ui::Image::named("bar_back"));
    EXPECT_EQ(button->imageForState(ui::ControlStateHighlighted), ui::Image::named("bar_back_high"));
    // The size comes from the normal image, 20 x 30, and not from the highlighted one, 22 x 32.
    EXPECT_EQ(button->frame().size, (ui::Size{20, 30}));

    // The action is bound to the finger lifting inside the button, so pressing down must not count
    // as a tap.
    button->sendActionsForControlEvents(ui::ControlEventTouchDown);
    EXPECT_EQ(taps, 0);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);

    button->removeTarget(&owner);  // keyed by the target
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(UIBarButtonItemExtensionTest, AMissingImageGivesAnEmptyButton) {
    auto item = Extension::itemWithTarget(this, nullptr, "no_such_image", "");
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView);
    ASSERT_TRUE(button);
    // With no picture to measure the button gets a zero size, but the item and its button still
    // exist.
    EXPECT_EQ(button->frame().size, (ui::Size{0, 0}));
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // no action: nothing happens
}

}  // namespace
