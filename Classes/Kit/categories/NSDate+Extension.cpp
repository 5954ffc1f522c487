/*
 * Compares dates as formatted text, the year alone or the whole day, so the time of day plays no
 * part. A date that formats to an empty string matches nothing.
 */
#include "Classes/Kit/categories/NSDate+Extension.h"

namespace Extension {
namespace {

constexpr const char* kDayPattern = "yyyy-MM-dd";

}  // namespace

bool isThisYear(base::Date date) {
    const std::string year = base::dates::format(date, "yyyy");
    return !year.empty() && year == base::dates::format(base::Date::now(), "yyyy");
}

// On 1 March, one second before midnight falls on the last day of February, leap year or not.
bool isYesterday(base::Date date) {
    // A second before today's midnight lies in yesterday, whatever the month or year.
    const base::Date lastSecondOfYesterday{base::dates::startOfDay(base::Date::now()).secondsSince1970 - 1};
    const std::string day = base::dates::format(date, kDayPattern);
    return !day.empty() && day == base::dates::format(lastSecondOfYesterday, kDayPattern);
}

bool isToday(base::Date date) {
    const std::string day = base::dates::format(date, kDayPattern);
    return !day.empty() && day == base::dates::format(base::Date::now(), kDayPattern);
}

}  // namespace Extension
