/*
 * Opens the date picker with and without a default date and checks the mode, locale and date its
 * wheel receives, then confirms and cancels through the toolbar. The value under test travels from
 * the default date to the wheel, is changed there by a user step, and reaches the commit block
 * only on confirm.
 */
#include "Classes/Kit/forms/KKDateTimePicker.h"

#include <optional>
#include <vector>

#include "PickerTesting.h"
#include "platform/base/Date.h"

namespace {

using KKDateTimePickerTest = PickerTest;

TEST_F(KKDateTimePickerTest, OpensOnTheDefaultDateOrNowInTheChosenModeAndLocale) {
    const base::Date birthday = *base::dates::parse("1990-06-15", "yyyy-MM-dd");
    struct Case {
        std::optional<base::Date> defaultValue;
        ui::DatePickerMode mode;
    };
    for (const auto& c :
         {Case{std::nullopt, ui::DatePickerMode::DateAndTime}, Case{birthday, ui::DatePickerMode::Date}}) {
        auto picker =
            KKDateTimePicker::showPickerWithTitle("出生日期", c.mode, c.defaultValue, nullptr, nullptr);
        ASSERT_TRUE(picker->picker);
        EXPECT_EQ(picker->picker->datePickerMode(), c.mode);
        EXPECT_EQ(picker->picker->locale, "zh_CN");
        EXPECT_DOUBLE_EQ(picker->picker->date(), c.defaultValue.value_or(base::Date::now()).secondsSince1970);
        // This is checked before settle(), so the container's frame is already the end position
        // while it slides up.
        EXPECT_EQ(picker->componentContainerView->frame(), picker->componentViewShowFrame);
        picker->hide();
        settle();
    }
}

// The step must reach the result: 2020-01-31 moved by one year is returned as 2021-01-31, not as
// the default date.
TEST_F(KKDateTimePickerTest, ConfirmGivesTheDateTheWheelShowsAndCancelGivesNothing) {
    const base::Date start = *base::dates::parse("2020-01-31", "yyyy-MM-dd");
    std::vector<base::Date> dates;
    int cancels = 0;
    auto picker = KKDateTimePicker::showPickerWithTitle(
        "入职时间", ui::DatePickerMode::Date, start, [&](KKDateTimePicker&) { ++cancels; },
        [&](KKDateTimePicker&, base::Date d) { dates.push_back(d); });
    settle();
    picker->picker->stepComponentByUser(0, 1);  // one year on
    ASSERT_TRUE(tapToolbarItem(picker->toolbar(), 4));
    settle();
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(base::dates::format(dates[0], "yyyy-MM-dd"), "2021-01-31");
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(picker->superview(), nullptr);

    // The second picker shares the counters with the first, so cancelling must raise cancels to 1
    // and leave the single date alone.
    auto second = KKDateTimePicker::showPickerWithTitle(
        "入职时间", ui::DatePickerMode::Date, start, [&](KKDateTimePicker&) { ++cancels; },
        [&](KKDateTimePicker&, base::Date d) { dates.push_back(d); });
    settle();
    ASSERT_TRUE(tapToolbarItem(second->toolbar(), 0));
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dates.size(), 1u);
}

}  // namespace
