/*
 * Checks the lookup from a view to the controller that owns it: the search climbs through the
 * superviews, so a direct child of the controller's view and a grandchild both give the same
 * controller.
 */
#include "Classes/Kit/categories/UIView+ViewController.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

TEST(UIViewViewControllerTest, FindsTheOwningControllerUpTheChain) {
    auto controller = std::make_shared<ui::ViewController>();
    auto cell = std::make_shared<ui::View>();
    auto button = std::make_shared<ui::View>();
    cell->addSubview(button);
    controller->view()->addSubview(cell);
    EXPECT_EQ(ViewController::ViewController(*button), controller);
    EXPECT_EQ(ViewController::ViewController(*cell), controller);
}

// With no controller above the top view, the climb must end in null.
TEST(UIViewViewControllerTest, NoControllerGivesNull) {
    auto parent = std::make_shared<ui::View>();
    auto child = std::make_shared<ui::View>();
    parent->addSubview(child);
    EXPECT_EQ(ViewController::ViewController(*child), nullptr);
}

}  // namespace
