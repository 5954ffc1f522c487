#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Date.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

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
    picker->stepComponentByUser(1, 1);  // February has no 31st: its last day
    EXPECT_EQ(picker->date(), at("2026-02-28 10:00"));
    picker->stepComponentByUser(2, 1);  // days wrap within the month
    EXPECT_EQ(picker->date(), at("2026-02-01 10:00"));
    picker->stepComponentByUser(0, -1);
    EXPECT_EQ(picker->date(), at("2025-02-01 10:00"));
    EXPECT_EQ(changes, 3);
}

TEST(DatePicker, MinimumAndMaximumHoldForCodeAndUser) {
    auto picker = std::make_shared<DatePicker>();
    picker->setDatePickerMode(DatePickerMode::Date);
    picker->setMinimumDate(at("2026-01-01 00:00"));
    picker->setMaximumDate(at("2026-12-31 00:00"));
    picker->setDate(at("2020-05-05 00:00"));
    EXPECT_EQ(picker->date(), at("2026-01-01 00:00"));
    int changes = 0;
    picker->addTarget(nullptr, ControlEventValueChanged, [&](Control&) { ++changes; });
    picker->stepComponentByUser(0, 3);
    EXPECT_EQ(picker->date(), at("2026-12-31 00:00"));
    picker->stepComponentByUser(0, 1);  // already at the maximum: no change, no event
    EXPECT_EQ(changes, 1);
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
    const double middle = 400 + DatePicker::kHeight / 2;
    window->touchBegan(1, {50, middle + DatePicker::kRowHeight});
    window->touchEnded(1, {50, middle + DatePicker::kRowHeight});
    EXPECT_EQ(picker->selectedTitles(),
              (std::vector<std::string>{"00", "30"}));  // hours wrap on the same day
    EXPECT_EQ(picker->date(), at("2026-03-01 00:30"));
    EXPECT_EQ(changes, 1);
}
