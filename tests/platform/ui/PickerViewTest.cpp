#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/ui/TwoWheels.h"

using namespace ui;

TEST(PickerView, SelectingInCodeIsSilentAndAUserPickTellsTheDelegate) {
    auto picker = std::make_shared<PickerView>();
    auto wheels = std::make_shared<kqx::testing::TwoWheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    EXPECT_EQ(picker->frame().height(), PickerView::kHeight);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
    picker->selectRow(2, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->titleForRow(2, 0), "广州");
    EXPECT_TRUE(wheels->log.empty());
    picker->selectRowByUser(4, 1);
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:4"}));
    picker->selectRowByUser(9, 1);  // no such row
    EXPECT_EQ(wheels->log.size(), 1u);
    picker->selectRow(99, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST(PickerView, ATapBelowTheBandTurnsThatWheel) {
    auto window = std::make_shared<Window>();
    auto picker = std::make_shared<PickerView>(Rect::make(0, 400, 320, PickerView::kHeight));
    auto wheels = std::make_shared<kqx::testing::TwoWheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    window->addSubview(picker);
    const double middle = 400 + PickerView::kHeight / 2;
    window->touchBegan(1, {240, middle + 2 * PickerView::kRowHeight});
    window->touchEnded(1, {240, middle + 2 * PickerView::kRowHeight});
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    window->touchBegan(1, {80, middle - PickerView::kRowHeight});
    window->touchEnded(1, {80, middle - PickerView::kRowHeight});  // above the first row: nothing
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:2"}));
}

TEST(PickerView, ReloadingAComponentKeepsTheSelectionInItsRows) {
    auto picker = std::make_shared<PickerView>();
    auto wheels = std::make_shared<kqx::testing::TwoWheels>();
    picker->setDataSource(wheels);
    picker->selectRow(4, 1, false);
    wheels->columns[1] = {"x", "y"};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    wheels->columns[1].clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->selectedRowInComponent(7), -1);
}

namespace {

struct SpunPicker : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<PickerView> picker =
        std::make_shared<PickerView>(Rect::make(0, 400, 320, PickerView::kHeight));
    std::shared_ptr<kqx::testing::TwoWheels> wheels = std::make_shared<kqx::testing::TwoWheels>();
    ui::testing::Driver driver;
    const double middle = 400 + PickerView::kHeight / 2;
    void SetUp() override {
        wheels->columns[1] = {"1", "2", "3", "4", "5", "6", "7", "8"};
        picker->setDataSource(wheels);
        picker->setDelegate(wheels);
        window->addSubview(picker);
        window->makeKeyAndVisible();
    }
    // A finger on the right wheel's band moved by dy in steps of the clock, then lifted.
    void drag(double dy, int steps) {
        auto finger = driver.pressAt({240, middle});
        ASSERT_TRUE(finger);
        driver.slideTo(*finger, {240, middle + dy}, steps);
        driver.lift(*finger);
    }
};

}  // namespace

TEST_F(SpunPicker, ADragTurnsTheWheelRowByRowAndItRestsOnTheNearestRow) {
    // Slowly up by two rows and a bit: the rows follow the finger; the pick waits for the lift.
    auto finger = driver.pressAt({240, middle});
    ASSERT_TRUE(finger);
    driver.slideTo(*finger, {240, middle - 2 * PickerView::kRowHeight - 5}, 200);
    EXPECT_EQ(picker->wheelOffset(1), -2 * PickerView::kRowHeight - 5);
    EXPECT_EQ(picker->wheelOffset(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_TRUE(wheels->log.empty());
    driver.lift(*finger);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:2"}));
    // It settles into the band on the clock.
    EXPECT_EQ(picker->wheelOffset(1), -5);
    driver.settle(PickerWheels::kSettleDuration);
    EXPECT_EQ(picker->wheelOffset(1), 0);

    // Less than half a row back: it comes back to where it was, telling nobody.
    drag(PickerView::kRowHeight * 0.4, 100);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    // Down past the first row: it stops there.
    drag(10 * PickerView::kRowHeight, 400);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:2", "1:0"}));
}

TEST_F(SpunPicker, AFlickRunsOnByItsSpeedAndAPickerInAListTurnsRatherThanScrollIt) {
    drag(-PickerView::kRowHeight, 2);  // one row's drag in two hundredths of a second
    EXPECT_GT(picker->selectedRowInComponent(1), 3);

    picker->removeFromSuperview();
    auto list = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    list->setContentSize({375, 2000});
    list->addSubview(picker);
    window->addSubview(list);
    picker->selectRow(0, 1, false);
    drag(-2 * PickerView::kRowHeight, 200);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(list->contentOffset().y, 0);
}

// A phone's wheel shrinks a long title into its column: the province wheel reads
// "广西壮族自治区", not "广西壮族自...".
TEST_F(SpunPicker, ALongTitleShrinksIntoItsColumnRatherThanBeingCut) {
    picker->setFrame(Rect::make(0, 400, 375, PickerView::kHeight));
    wheels->columns = {{"广西壮族自治区"}, {"南宁市"}, {"青秀区"}};
    picker->reloadAllComponents();
    window->setBackgroundColor(Color::white());
    auto image = renderToImage(*window, 1);
    ASSERT_TRUE(image);
    const Rect column = picker->rectForComponent(0);
    const int top = int(middle - PickerView::kRowHeight / 2),
              bottom = int(middle + PickerView::kRowHeight / 2);
    auto inked = [&](int x, int y) { return image->pixelColor(x, y).red < 0.6; };
    int right = -1;
    for (int x = int(column.minX()); x < int(column.maxX()); ++x)
        for (int y = top; y < bottom; ++y)
            if (inked(x, y)) right = x;
    ASSERT_GE(right, 0);
    EXPECT_LT(right, int(column.maxX()));
    // The last character is a whole "区", as tall as a character, not the dots that cut a title.
    int high = bottom, low = top;
    for (int x = right - 5; x <= right; ++x)
        for (int y = top; y < bottom; ++y)
            if (inked(x, y)) high = std::min(high, y), low = std::max(low, y);
    EXPECT_GE(low - high, 8);
}
