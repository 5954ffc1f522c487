#pragma once

#include <compare>
#include <optional>
#include <string>

namespace base {

// A point in time as seconds since 1970, like the phone's date object.
struct Date {
    double secondsSince1970 = 0;

    // The process clock (manual in tests).
    [[nodiscard]] static Date now();

    auto operator<=>(const Date&) const = default;
};

// Calendar work in the app's time zone and locale, the settings "app.timeZone" (default
// Asia/Shanghai) and "app.locale" (default zh_CN). Safe on any thread.
namespace dates {

// An ICU date pattern, the same pattern language the phone uses ("yyyy-MM-dd HH:mm:ss",
// "MM月dd日\nEEEE"). An invalid pattern or a date that is not finite gives "".
[[nodiscard]] std::string format(Date d, const std::string& icuPattern);
// The whole text must match the pattern and name a real calendar date; otherwise nullopt.
// Fields the pattern lacks take ICU's defaults (1970-01-01 00:00).
[[nodiscard]] std::optional<Date> parse(const std::string& text, const std::string& icuPattern);

[[nodiscard]] bool isToday(Date d);
[[nodiscard]] bool isSameDay(Date a, Date b);
// Whole calendar years from `from` to `to`; negative when `to` is earlier.
[[nodiscard]] int yearsBetween(Date from, Date to);
// Midnight at the start of d's day.
[[nodiscard]] Date startOfDay(Date d);

}  // namespace dates
}  // namespace base
