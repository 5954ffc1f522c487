#pragma once

#include "platform/base/Date.h"

// Calendar-day tests against now, in the app's calendar and time zone.
namespace Extension {

[[nodiscard]] bool isThisYear(base::Date date);
// The day before today.
[[nodiscard]] bool isYesterday(base::Date date);
// Any time of the current calendar day.
[[nodiscard]] bool isToday(base::Date date);

}  // namespace Extension
