#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

// A test with a key window on screen whose root is a plain screen, for the kit's views placed
// on it as the conversation screen places them. A test that presents screens as the
// conversation screen does sets inNavigation_ before SetUp: the plain screen then sits in a
// navigation controller (rootNav_). The window goes with the test.
class KeyWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_shared<ui::Window>();
        root_ = std::make_shared<ui::ViewController>();
        if (inNavigation_) {
            rootNav_ = ui::NavigationController::withRootViewController(root_);
            window_->setRootViewController(rootNav_);
        } else {
            window_->setRootViewController(root_);
        }
        window_->makeKeyAndVisible();
        driver_.settle();
    }
    void TearDown() override {
        window_->setRootViewController(nullptr);
        window_.reset();
        driver_.settle();
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> root_;
    bool inNavigation_ = false;
    std::shared_ptr<ui::NavigationController> rootNav_;
    ui::testing::Driver driver_;
};
