/*
 * Puts custom alert boxes on screen through the test driver and checks their layout, the indexes
 * their delegate hears and when they go away. The fixture makes a key window first, then builds
 * boxes whose content holds a button counting its own touches. A press travels from the driver to
 * the box and on to the delegate, which records the index and, unless told otherwise, closes the
 * box from inside that call. The tests then read the delegate's list and the box's visibility.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// Hears the presses and closes the box on the ones it is told to.
struct PressLog : CustomAlertViewDelegate {
    // Kept in the order heard. The delegate serves several boxes in the first test, so that test
    // clears the list for each case.
    std::vector<int> presses;
    bool closes = true;
    void customAlertViewButtonTouchUpInside(CustomAlertView& box, int index) override {
        presses.push_back(index);
        if (closes) box.close();
    }
};

struct CustomAlertFixture : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // The fixture holds the delegate because the box is not expected to keep it alive: the last
    // test resets this pointer and expects silence.
    std::shared_ptr<PressLog> delegate = std::make_shared<PressLog>();
    ui::testing::Driver driver;
    void SetUp() override {
        window->setRootViewController(std::make_shared<ViewController>());
        window->makeKeyAndVisible();
    }

    // A 290 by 120 content with one button of its own, and the two titled buttons.
    std::shared_ptr<CustomAlertView> makeBox(int* contentTaps) {
        auto box = std::make_shared<CustomAlertView>();
        auto content = std::make_shared<View>(Rect::make(0, 0, 290, 120));
        auto star = Button::make(ButtonType::Custom, Rect::make(20, 65, 42, 40));
        star->setAccessibilityLabel("star");
        // Counts at touch down, so no lift is needed for it to run. The counter is captured as a
        // bare pointer and must outlive the touches on the box.
        star->addTarget(this, ControlEventTouchDown, [contentTaps](Control&) { ++*contentTaps; });
        content->addSubview(star);
        box->setContainerView(content);
        // The order of the titles gives the indexes: "提交" is 0 and "取消" is 1.
        box->setButtonTitles({"提交", "取消"});
        box->setDelegate(delegate);
        return box;
    }
};

}  // namespace

TEST_F(CustomAlertFixture, ShowsTheContentAboveItsButtonsAndReportsEachPressedIndex) {
    struct Case {
        bool byTitle;
        std::string title;
        int index;
    };
    // Both buttons are pressed once by title and once by index. The title stays empty in the index
    // cases, where the trace shows the index instead.
    const std::vector<Case> cases{{true, "提交", 0}, {true, "取消", 1}, {false, "", 0}, {false, "", 1}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.byTitle ? tc.title : std::to_string(tc.index));
        delegate->presses.clear();
        int contentTaps = 0;
        auto box = makeBox(&contentTaps);
        box->show();
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(driver.topmostAlertView(), box);
        EXPECT_EQ(driver.alertButtonTitles(), (std::vector<std::string>{"提交", "取消"}));

        // The content sits at the top of a box as wide as it, the buttons right below it.
        auto content = box->containerView();
        ASSERT_NE(content->window(), nullptr);
        // A null target view converts to window coordinates, which lets the content and the
        // buttons be compared although they have different parents.
        const Rect inWindow = content->convertRectToView(content->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(inWindow.width(), 290);
        EXPECT_DOUBLE_EQ(inWindow.midX(), window->bounds().midX());
        std::shared_ptr<Button> submit;
        for (const auto& view : driver.findAllByClassName("Button")) {
            // The cast is unchecked and relies on the class name the driver searched by.
            auto candidate = std::static_pointer_cast<Button>(view);
            if (candidate->currentTitle() == "提交") submit = candidate;
        }
        ASSERT_NE(submit, nullptr);
        const Rect button = submit->convertRectToView(submit->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(button.minY(), inWindow.maxY());
        // Two buttons share the content's width equally: 290 / 2 = 145.
        EXPECT_DOUBLE_EQ(button.width(), 145);

        // The content's own controls take touches in the box.
        EXPECT_TRUE(driver.tap(driver.findByAccessibilityLabel("star")));
        EXPECT_EQ(contentTaps, 1);
        EXPECT_TRUE(tc.byTitle ? driver.pressAlertButton(tc.title)
                               : driver.pressAlertButtonAtIndex(tc.index));
        // Exactly one entry: the earlier tap on the star belongs to the content and must not be
        // reported as a press of the box.
        EXPECT_EQ(delegate->presses, std::vector<int>{tc.index});
        // No settling is needed before this check, since the delegate closes the box during the
        // press itself.
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(AlertWindow::showing(), nullptr);
    }
}

TEST_F(CustomAlertFixture, OnlyTheDelegateClosesAndACodeDismissalActsAsAPressEvenWhenClosed) {
    int contentTaps = 0;
    auto box = makeBox(&contentTaps);
    delegate->closes = false;
    box->show();
    // A touch beside the box closes nothing.
    EXPECT_TRUE(driver.tapAt({10, 10}));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_TRUE(box->isVisible());  // the delegate did not close it
    box->close();
    EXPECT_FALSE(box->isVisible());
    box->pressButtonAtIndex(0);  // no one can press a box that is gone
    // Still only the 1 from "取消": the press of index 0 came after close() and was dropped.
    EXPECT_EQ(delegate->presses, std::vector<int>{1});

    // Unlike pressButtonAtIndex(), this reports to the delegate on a closed box too, so the list
    // grows from {1} to {1, 0}. Index 2 lies past the two titles and adds nothing.
    box->dismissWithClickedButtonIndex(0);
    box->dismissWithClickedButtonIndex(2);  // no such button
    EXPECT_EQ(delegate->presses, (std::vector<int>{1, 0}));
}

TEST_F(CustomAlertFixture, AGoneDelegateHearsNothing) {
    int contentTaps = 0;
    auto box = makeBox(&contentTaps);
    box->show();
    delegate.reset();
    // The driver still finds and presses the button, so this is true even with no one left to hear
    // it.
    EXPECT_TRUE(driver.pressAlertButton("提交"));
    box->dismissWithClickedButtonIndex(1);
    // With the delegate gone nothing answers the press by closing, so the box stays until close()
    // is called in code.
    EXPECT_TRUE(box->isVisible());
    box->close();
    EXPECT_EQ(AlertWindow::showing(), nullptr);
}
