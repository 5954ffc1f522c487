/*
 * Pushes a screen through the Catagory helper onto a navigation controller shown in a window, and
 * follows the transition on the test clock. The new screen must be on top at once, while the
 * transition goes on until its duration has passed.
 */
#include "Classes/Foundation/UINavigationController+Catagory.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

TEST(UINavigationControllerCatagoryTest, PushesWithAnimation) {
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto root = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::withRootViewController(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Time passes before the push, so the transition checked below is the push's own.
    base::Clock::advance(1);

    auto next = std::make_shared<ui::ViewController>();
    Catagory::pushViewController(*navigation, next);
    EXPECT_EQ(navigation->topViewController(), next);
    EXPECT_TRUE(navigation->isTransitioning());  // animated: it ends with the transition
    // The extra 0.1 puts the clock past the end of the transition, so the check does not hang on
    // the exact boundary.
    base::Clock::advance(ui::NavigationController::kTransitionDuration + 0.1);
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

}  // namespace
