/*
 * Tests which window lastWindow picks when windows of several sizes are registered with the shared
 * application. Windows are registered as raw pointers, so the local shared_ptr must outlive the
 * questions asked about them.
 */
#include "Classes/Kit/categories/UIApplication+Extension.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<ui::Window> fullScreen() {
    return std::make_shared<ui::Window>(ui::Screen::main().bounds());
}

std::shared_ptr<ui::Window> statusBarSized() {
    return std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 20));
}

TEST(UIApplicationExtensionTest, AStatusBarWindowAboveTheMainWindowIsSkipped) {
    auto main = fullScreen();
    main->makeKeyAndVisible();
    auto statusBar = statusBarSized();
    ui::Application::shared().registerWindow(statusBar.get());
    // Makes sure the small window really ends the list, so the next check passes only if
    // lastWindow passes over it.
    ASSERT_EQ(ui::Application::shared().windows().back(), statusBar.get());
    EXPECT_EQ(Extension::lastWindow(), main.get());

    auto overlay = fullScreen();  // a later full-screen window wins
    ui::Application::shared().registerWindow(overlay.get());
    EXPECT_EQ(Extension::lastWindow(), overlay.get());
}

TEST(UIApplicationExtensionTest, WithoutAFullScreenWindowTheKeyWindowIsUsed) {
    auto small = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 200, 200));
    small->makeKeyAndVisible();
    auto statusBar = statusBarSized();
    // Registered after the key window, so simply taking the newest window would give this one and
    // fail the check.
    ui::Application::shared().registerWindow(statusBar.get());
    EXPECT_EQ(Extension::lastWindow(), small.get());
}

}  // namespace
