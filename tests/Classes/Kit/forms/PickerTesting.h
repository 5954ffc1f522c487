#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

// A key window on screen and a driver to tap on it, for the pickers' tests.
class PickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }
    // Lets slide and fade animations finish on the clock.
    static void settle() { base::Clock::advance(0.35); }
    // Taps a toolbar item (0 "取消", 4 "确定") as a person would.
    bool tapToolbarItem(const std::shared_ptr<ui::Toolbar>& toolbar, size_t index) {
        return toolbar && driver.tap(toolbar->viewForItem(index));
    }
    template <typename T>
    size_t countOnWindow() const {
        size_t n = 0;
        for (const auto& v : window->subviews()) n += dynamic_cast<T*>(v.get()) != nullptr;
        return n;
    }

    std::shared_ptr<ui::Window> window;
    ui::testing::Driver driver;
};
