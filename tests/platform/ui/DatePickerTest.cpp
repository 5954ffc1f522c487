/*
 * Checks the date picker's wheels: their titles, how a step in one field affects the date, the
 * limits, and what taps and drags do. Dates are written as text and turned into seconds, so
 * expectations read as calendar dates. Some tests step the wheels directly, while others send
 * touches to a window holding the picker or draw it into an image. Change events are counted by a
 * target added after the starting date is set, so the counts cover only what follows.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Date.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;

namespace {

// Gives the seconds since 1970 that the picker takes and returns. The texts are whole minutes, so
// the results can be compared exactly.
double at(const std::string& text) {
    return base::dates::parse(text, "yyyy-MM-dd HH:mm").value().secondsSince1970;
}

}  // namespace

TEST(DatePicker, DateModeWheelsShowChineseTitlesAndStepWithinTheirField) {
    auto picker = std::make_shared<DatePicker>();
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setDate(at("2026-01-31 10:00"));
    EXPECT_EQ(picker->selectedTitles(), (std::vector<std::string>{"2026年", "1月", "31日"}));
    int changes = 0;
    picker->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    // Components are numbered from the left: 0 is the year, 1 the month and 2 the day.
    picker->stepComponentByUser(1, 1);  // February has no 31st: its last day
    EXPECT_EQ(picker->date(), at("2026-02-28 10:00"));
    picker->stepComponentByUser(2, 1);  // days wrap within the month
    EXPECT_EQ(picker->date(), at("2026-02-01 10:00"));
    // Only the year moves. The day stays at 1, since the 31st given up in February is not
    // remembered.
    picker->stepComponentByUser(0, -1);
    EXPECT_EQ(picker->date(), at("2025-02-01 10:00"));
    // One event for each of the three steps, including the one that had to shorten the day.
    EXPECT_EQ(changes, 3);
}

TEST(DatePicker, MinimumAndMaximumHoldForCodeAndUser) {
    auto picker = std::make_shared<DatePicker>();
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setMinimumDate(at("2026-01-01 00:00"));
    picker->setMaximumDate(at("2026-12-31 00:00"));
    picker->setDate(at("2020-05-05 00:00"));
    // A date set in code is held to the limits as well: 2020 lies before the minimum, so the
    // minimum is taken.
    EXPECT_EQ(picker->date(), at("2026-01-01 00:00"));
    int changes = 0;
    picker->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    // Three years on from 2026-01-01 would be 2029, past the maximum, so the picker stops at
    // 2026-12-31. The date still moved, which makes this the one event counted.
    picker->stepComponentByUser(0, 3);
    EXPECT_EQ(picker->date(), at("2026-12-31 00:00"));
    picker->stepComponentByUser(0, 1);  // already at the maximum: no change, no event
    EXPECT_EQ(changes, 1);
    // A date that is not finite must leave the picker on a real date within its limits.
    picker->setDateByUser(std::numeric_limits<double>::infinity());
    EXPECT_EQ(picker->date(), at("2026-12-31 00:00"));
}

TEST(DatePicker, ATapBelowAWheelsMiddleTurnsIt) {
    auto window = std::make_shared<Window>();
    auto picker = std::make_shared<DatePicker>(Rect::make(0, 400, 300, DatePicker::kHeight));
    picker->setDatePickerMode(DatePickerMode::Time);
    picker->setDate(at("2026-03-01 23:30"));
    window->addSubview(picker);
    int changes = 0;
    picker->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    // In window coordinates: the picker's top at 400 plus half its height is the centre of the
    // selected row.
    const double middle = 400 + DatePicker::kHeight / 2;
    // Down and up at the same point make a tap. It lands one row below the middle and near the
    // left edge, on the hours, so 23 turns forward by one.
    window->touchBegan(1, {50, middle + DatePicker::kRowHeight});
    window->touchEnded(1, {50, middle + DatePicker::kRowHeight});
    EXPECT_EQ(picker->selectedTitles(),
              (std::vector<std::string>{"00", "30"}));  // hours wrap on the same day
    EXPECT_EQ(picker->date(), at("2026-03-01 00:30"));
    EXPECT_EQ(changes, 1);
}

// Each wheel is looked up separately at the given offset, with no carry between them. From 10:00,
// two rows up reads "08" and "58": the minutes wrap without taking an hour away.
TEST(DatePicker, WheelsShowTheRowsAroundTheSelection) {
    struct Case {
        DatePickerMode mode;
        int offset;
        std::vector<std::string> titles;
    };
    // In the first mode an offset of 1 from 31 January gives the next year, the next month, and
    // day 1, since the day wraps within January's 31. In the last mode two days on crosses into
    // February.
    const Case cases[] = {
        {DatePickerMode::Date, 0, {"2026年", "1月", "31日"}},
        // February has no 31st: the month below shows the month the wheel would go to.
        {DatePickerMode::Date, 1, {"2027年", "2月", "1日"}},
        {DatePickerMode::Date, -1, {"2025年", "12月", "30日"}},
        {DatePickerMode::Time, 1, {"11", "01"}},
        {DatePickerMode::Time, -2, {"08", "58"}},
        {DatePickerMode::DateAndTime, 2, {"2月2日 周一", "12", "02"}},
    };
    for (const auto& c : cases) {
        // The mode is cast to int because a scoped enum has no conversion of its own for printing.
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " " << c.offset);
        auto picker = std::make_shared<DatePicker>();
        picker->setDatePickerMode(c.mode);
        picker->setDate(at("2026-01-31 10:00"));
        EXPECT_EQ(picker->titlesAtOffset(c.offset), c.titles);
        EXPECT_EQ(picker->date(), at("2026-01-31 10:00"));  // looking turns nothing
    }
}

TEST(DatePicker, DrawsRowsAboveAndBelowTheBandAndFitsTheDayTitle) {
    auto window = std::make_shared<Window>();
    auto picker = std::make_shared<DatePicker>(Rect::make(0, 0, 375, DatePicker::kHeight));
    picker->setDatePickerMode(DatePickerMode::DateAndTime);
    picker->setDate(at("2020-12-16 10:00"));
    window->addSubview(picker);
    // At scale 1 a pixel equals a point, so the layout positions below can be used as pixel
    // coordinates.
    auto image = renderToImage(*window, 1);
    ASSERT_TRUE(image);
    // Some text in the strip a row above the band and in the strip a row below it.
    const double middle = DatePicker::kHeight / 2;
    // The band covers half a row on each side of the middle. The strip above therefore starts 1.5
    // rows before the middle, and the strip below starts half a row after it.
    for (double top : {middle - 1.5 * DatePicker::kRowHeight, middle + 0.5 * DatePicker::kRowHeight}) {
        SCOPED_TRACE(top);
        bool ink = false;
        // Four pixels are left out at both edges of the strip so that a line drawn along the band
        // cannot pass for text. The search stops at the first pixel dark enough.
        for (int y = int(top) + 4; y < int(top + DatePicker::kRowHeight) - 4 && !ink; ++y)
            for (int x = 0; x < 375 && !ink; ++x) ink = image->pixelColor(x, y).red < 0.8;
        EXPECT_TRUE(ink);
    }
    // The day's title fits its wheel.
    const std::string day = picker->selectedTitles()[0];
    EXPECT_EQ(day, "12月16日 周三");
    // A two-digit month and a two-digit day make this a long title, which is what the wheel's
    // width has to hold.
    EXPECT_LE(singleLineWidth(day, Font::systemFont(21)), picker->rectForComponent(0).width());
}

TEST(DatePicker, ADragTurnsTheWheelUnderTheFingerAndTellsOnceItRests) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto picker = std::make_shared<DatePicker>(Rect::make(0, 400, 300, DatePicker::kHeight));
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setDate(at("1994-06-15 00:00"));
    window->addSubview(picker);
    int changes = 0;
    picker->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    ui::testing::Driver driver;
    // The year's wheel, down by three rows and slowly: three years earlier.
    const double middle = 400 + DatePicker::kHeight / 2;
    auto finger = driver.pressAt({50, middle});
    ASSERT_TRUE(finger);
    // Two hundred small moves keep the drag slow. The 4 points beyond three rows must not turn a
    // fourth.
    driver.slideTo(*finger, {50, middle + 3 * DatePicker::kRowHeight + 4}, 200);
    // The wheel has been moving under the finger, but no event may be sent while it is still held.
    EXPECT_EQ(changes, 0);
    driver.lift(*finger);
    EXPECT_EQ(picker->selectedTitles(), (std::vector<std::string>{"1991年", "6月", "15日"}));
    // One event for the whole drag, not one for each of the three rows passed.
    EXPECT_EQ(changes, 1);
}
