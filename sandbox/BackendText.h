#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The answer text the backends write before enciphering. The app's decoder turns every
// backslash into a full-width one before it parses, so JSON's own escapes cannot be used:
// inside strings a line break travels as "$@$", a double quote as "$Q$", a tab, backspace
// or form feed as the raw character and a backslash as itself. Text that already holds
// "$@$" or "$Q$" passes unchanged. Other control characters become a blank, which is what
// the app's decoder would make of them anyway; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string answerText(const nlohmann::json& answer);

// The app's escaping of a request value before it is enciphered: CR LF, then CR, then LF
// become "$@$", then '"' becomes "$Q$". Values deciphered from headers are in this form.
[[nodiscard]] std::string requestEscaped(std::string_view text);

// A whole number written in decimal and nothing else; nullopt for anything else, "" included.
[[nodiscard]] std::optional<long> wholeNumber(std::string_view value);
// The same for a value the app may leave out (a filter, a limit): "" reads as `fallback`. Paging
// fields are read by AskedPage (Paging.h).
[[nodiscard]] std::optional<long> wholeNumberOr(std::string_view value, long fallback);

// "Local" time below is the time of the services the sandbox stands in for: China Standard
// Time, UTC+8 all year, as the app reads and shows it, whatever zone the machine running the
// sandbox is set to.
inline constexpr int64_t kServiceUtcOffsetSeconds = 8 * 3600;
// The calendar fields of a moment (milliseconds since 1970) in local time, and back (fields
// out of their range carry over, as with std::mktime).
[[nodiscard]] std::tm localCalendar(int64_t millis);
[[nodiscard]] int64_t localCalendarMillis(std::tm fields);

// The answers' form of a moment (milliseconds since 1970) in local time, as std::strftime
// writes it: "yyyy-MM-dd HH:mm:ss" by default.
inline constexpr const char* kLocalDateTime = "%Y-%m-%d %H:%M:%S";
[[nodiscard]] std::string localTimeText(int64_t millis, const char* format = kLocalDateTime);
// A moment as narrow lists show it beside a line, against `now` (both in local time): "HH:mm"
// on now's day, "昨天" the day before, "MM-dd" earlier in now's year, else "yyyy".
[[nodiscard]] std::string shortTimeText(int64_t millis, int64_t now);
// The days of a month (1-12) of a year of the Gregorian calendar; 0 for no month.
[[nodiscard]] int daysInMonth(int year, int month);
// "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" for its midnight, read as local time; nullopt for
// anything else (other forms, out-of-range fields, a day past its month's end, trailing text).
[[nodiscard]] std::optional<int64_t> localMillis(std::string_view value);

// The value of a hexadecimal digit of either case; -1 for any other character.
[[nodiscard]] int hexValue(char c);

}  // namespace sandbox
