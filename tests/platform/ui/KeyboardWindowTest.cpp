// The keyboard is a window of its own above the app's: while it shows, the touches and wheel
// turns inside it reach none of the views it covers, as on the phone, through the application's
// one input path (the desktop shell feeds it the same way as the driver).
#include "platform/ui/KeyboardWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// Below the navigation bar (the view's top at 64 in the window): a field on top; beneath where
// the keyboard comes up (its top at 409 in the window) a chooser's row, a text view and a list;
// then the tab bar (its top at 618).
struct Beneath : ViewController {
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect::make(20, 20, 335, 40));
    std::shared_ptr<Button> chooser = std::make_shared<Button>(Rect::make(0, 360, 375, 44));
    std::shared_ptr<TextView> note = std::make_shared<TextView>(Rect::make(20, 410, 335, 60));
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect::make(0, 490, 375, 60));
    int chosen = 0;
    void viewDidLoad() override {
        chooser->setTitle("最高学历", ControlStateNormal);
        chooser->addTarget(this, ControlEventTouchUpInside, [this](Control&) { ++chosen; });
        list->setContentSize({375, 1000});
        for (auto v : std::vector<std::shared_ptr<View>>{field, chooser, note, list}) view()->addSubview(v);
    }
};

struct KeyboardWindowTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Beneath> screen = std::make_shared<Beneath>();
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    ui::testing::Driver driver;

    void SetUp() override {
        auto other = std::make_shared<ViewController>();
        tabs->setViewControllers({NavigationController::withRootViewController(screen),
                                  NavigationController::withRootViewController(other)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver.settle();
    }
    static Point centre(const View& view) {
        const Rect r = view.shownRectInWindow();
        return {r.midX(), r.midY()};
    }
    // A click as the desktop shell hands it over: down and up at one point.
    static void click(Point at) {
        auto& application = Application::shared();
        application.sendTouch(7, TouchPhase::Began, at);
        application.sendTouch(7, TouchPhase::Ended, at);
    }
};

}  // namespace

TEST_F(KeyboardWindowTest, TouchesAndWheelTurnsInsideTheShownKeyboardReachNothingBeneathIt) {
    struct Target {
        std::string name;
        std::function<Point()> at;
        // Whether the click there reached the view, and puts things back as they were.
        std::function<bool()> reached;
        std::function<void()> undo;
    };
    const Target targets[] = {
        {"tab bar", [&] { return centre(*tabs->tabBar()->itemButtons().at(1)); },
         [&] { return tabs->selectedIndex() == 1; }, [&] { tabs->setSelectedIndex(0); }},
        {"chooser row", [&] { return centre(*screen->chooser); }, [&] { return screen->chosen == 1; },
         [&] { screen->chosen = 0; }},
        {"text view", [&] { return centre(*screen->note); }, [&] { return screen->note->isFirstResponder(); },
         [&] { screen->note->resignFirstResponder(); }},
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        ASSERT_TRUE(driver.tap(screen->field));
        ASSERT_TRUE(window->isKeyboardVisible());
        const Point at = target.at();
        ASSERT_TRUE(window->shownKeyboardFrame().contains(at));
        EXPECT_TRUE(dynamic_cast<KeyboardWindow*>(Application::shared().windowForTouchAt(at)));

        // The shell's click and the driver's tap alike: the view stays as it was, the field edits on.
        click(at);
        driver.settle();
        EXPECT_FALSE(target.reached());
        EXPECT_FALSE(driver.tapAt(at));
        EXPECT_FALSE(target.reached());
        EXPECT_TRUE(screen->field->isFirstResponder());

        // Editing ended, the same click reaches it.
        screen->field->resignFirstResponder();
        ASSERT_FALSE(window->keyboardWindow());
        click(at);
        driver.settle();
        EXPECT_TRUE(target.reached());
        target.undo();
        driver.settle();
    }

    // The wheel over the list under the keyboard moves nothing; without the keyboard it scrolls.
    ASSERT_TRUE(driver.tap(screen->field));
    const Point overList = centre(*screen->list);
    EXPECT_FALSE(driver.turnWheel(overList, -3));
    EXPECT_EQ(screen->list->contentOffset().y, 0);
    screen->field->resignFirstResponder();
    EXPECT_TRUE(driver.turnWheel(overList, -3));
    EXPECT_EQ(screen->list->contentOffset().y, 3 * Window::kWheelPoints);
}

TEST_F(KeyboardWindowTest, TheDriverRefusesATapUnderTheKeyboardAndTheScreenTreeShowsIt) {
    const auto keyboardRows = [&] {
        std::vector<std::string> rows;
        std::string tree = driver.screenTree();
        for (size_t at = 0, end; at < tree.size(); at = end + 1) {
            end = tree.find('\n', at);
            if (end == std::string::npos) end = tree.size();
            const std::string row = tree.substr(at, end - at);
            if (row.find("\tKeyboard\t") != std::string::npos) rows.push_back(row);
        }
        return rows;
    };
    EXPECT_TRUE(keyboardRows().empty());

    ASSERT_TRUE(driver.tap(screen->field));
    // Under the keyboard: refused, nothing happens; above it the driver taps as before.
    EXPECT_FALSE(driver.tap(screen->chooser));
    EXPECT_FALSE(driver.tapText("最高学历"));
    EXPECT_FALSE(driver.longPress(screen->chooser, 1));
    EXPECT_FALSE(driver.pressAt(centre(*screen->note)));
    EXPECT_EQ(screen->chosen, 0);
    EXPECT_TRUE(screen->field->isFirstResponder());
    EXPECT_FALSE(screen->note->isFirstResponder());

    // One row for the shown keyboard, in front of the app's views: where it is and that it
    // takes touches.
    const auto rows = keyboardRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "keyboard\tKeyboard\t0\t409\t375\t258\t1\t");
    const std::string tree = driver.screenTree();
    EXPECT_GT(tree.find("\tKeyboard\t"), tree.find("最高学历"));

    screen->field->resignFirstResponder();
    EXPECT_TRUE(keyboardRows().empty());
    EXPECT_TRUE(driver.tap(screen->chooser));
    EXPECT_EQ(screen->chosen, 1);
}

TEST_F(KeyboardWindowTest, AFingerThatWentDownAboveTheKeyboardStaysWithTheAppUnderIt) {
    screen->list->setFrame(Rect::make(0, 250, 375, 300));
    ASSERT_TRUE(driver.tap(screen->field));
    // The driver drags the list from the part of it a finger can reach, above the keyboard.
    EXPECT_TRUE(driver.scroll(screen->list, 80));
    EXPECT_EQ(screen->list->contentOffset().y, 80);

    // A finger put down above the keyboard and moved on under it still drags the list.
    auto& application = Application::shared();
    ASSERT_TRUE(application.sendTouch(9, TouchPhase::Began, {187, 400}));
    for (double y = 410; y <= 460; y += 10) {
        base::Clock::advance(0.01);
        EXPECT_TRUE(application.sendTouch(9, TouchPhase::Moved, {187, y}));
    }
    EXPECT_LE(screen->list->contentOffset().y, 30);
    EXPECT_TRUE(application.sendTouch(9, TouchPhase::Ended, {187, 460}));
    driver.settle();
    EXPECT_TRUE(screen->field->isFirstResponder());

    // A touch that is not down has nothing to move or end.
    EXPECT_FALSE(application.sendTouch(9, TouchPhase::Moved, {187, 300}));
    EXPECT_FALSE(application.sendTouch(10, TouchPhase::Ended, {187, 300}));
}
