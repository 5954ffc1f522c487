// The mouse wheel in the app's window, through the application's input path (the desktop shell
// feeds it as the driver does): it turns pickers, scrolls what scrolls, and past a list's end
// asks for more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Date.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/platform/ui/TwoWheels.h"

using namespace ui;

namespace {

struct MouseWheelTest : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    ui::testing::Driver driver;
    void SetUp() override { window->makeKeyAndVisible(); }
};

}  // namespace

TEST_F(MouseWheelTest, TurnsThePickerWheelUnderThePointerARowANotch) {
    auto picker = std::make_shared<PickerView>(Rect::make(0, 400, 320, PickerView::kHeight));
    auto wheels = std::make_shared<kqx::testing::TwoWheels>();
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    window->addSubview(picker);
    const Point right{240, 500}, left{80, 500};
    EXPECT_TRUE(driver.turnWheel(right, -2));  // towards the person: the later rows
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_TRUE(driver.turnWheel(right, 9));  // stops at the first row
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_TRUE(driver.turnWheel(left, -1));
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(wheels->log, (std::vector<std::string>{"1:2", "1:0", "0:1"}));
    // At its end a wheel takes the turn and tells nobody.
    EXPECT_TRUE(driver.turnWheel(right, 1));
    EXPECT_EQ(wheels->log.size(), 3u);

    // From 1994 to 1980 is one turn of fourteen notches, not five taps.
    auto date = std::make_shared<DatePicker>(Rect::make(0, 100, 320, DatePicker::kHeight));
    date->setDatePickerMode(DatePickerMode::Date);
    date->setDate(base::dates::parse("1994-06-15", "yyyy-MM-dd")->secondsSince1970);
    int changes = 0;
    date->addTarget(this, ControlEventValueChanged, [&](Control&) { ++changes; });
    window->addSubview(date);
    EXPECT_TRUE(driver.turnWheel({40, 200}, 14));
    EXPECT_EQ(date->selectedTitles(), (std::vector<std::string>{"1980年", "6月", "15日"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(MouseWheelTest, ScrollsTheInnermostListThatScrollsAndPassesOverOnesThatDoNot) {
    auto outer = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 667));
    outer->setContentSize({375, 2000});
    auto inner = std::make_shared<ScrollView>(Rect::make(0, 100, 375, 300));
    inner->setContentSize({375, 900});
    outer->addSubview(inner);
    window->addSubview(outer);

    EXPECT_TRUE(driver.turnWheel({187, 200}, -2));
    EXPECT_EQ(inner->contentOffset().y, 2 * ui::testing::Driver::kWheelPoints);
    EXPECT_EQ(outer->contentOffset().y, 0);
    EXPECT_TRUE(driver.turnWheel({187, 200}, 5));  // not above its start
    EXPECT_EQ(inner->contentOffset().y, 0);

    // A list switched off (a locked form) leaves the wheel to the one around it.
    inner->setScrollEnabled(false);
    EXPECT_TRUE(driver.turnWheel({187, 200}, -1));
    EXPECT_EQ(inner->contentOffset().y, 0);
    EXPECT_EQ(outer->contentOffset().y, ui::testing::Driver::kWheelPoints);

    // Content no taller than its view does not scroll either.
    outer->setContentSize({375, 667});
    outer->setContentOffset({0, 0});
    EXPECT_FALSE(driver.turnWheel({187, 200}, -1));
}

TEST_F(MouseWheelTest, ATurnOnPastTheEndOfAListThatOffersMoreLoadsIt) {
    for (const double content : {1000.0, 200.0}) {
        SCOPED_TRACE(content);
        auto list = std::make_shared<ScrollView>(Rect::make(0, 0, 375, 600));
        list->setContentSize({375, content});
        int loads = 0;
        auto footer = RefreshFooter::make([&] { ++loads; });
        list->setRefreshFooter(footer);
        window->addSubview(list);
        // To the end: a long list starts loading by itself once the footer is fully in view.
        for (int i = 0; i < 30 && list->contentOffset().y < list->maxContentOffset().y; ++i)
            driver.turnWheel({187, 300}, -1);
        EXPECT_EQ(loads, content > 600 ? 1 : 0);
        footer->endRefreshing();
        // The page that came brought nothing new: the next turn past the end asks again, as
        // a drag past the end does; turns while it loads ask nothing more.
        driver.turnWheel({187, 300}, -1);
        driver.turnWheel({187, 300}, -1);
        EXPECT_EQ(loads, content > 600 ? 2 : 1);
        EXPECT_TRUE(footer->isRefreshing());
        footer->endRefreshingWithNoMoreData();
        driver.turnWheel({187, 300}, -1);
        EXPECT_EQ(loads, content > 600 ? 2 : 1);
        list->removeFromSuperview();
    }
}
