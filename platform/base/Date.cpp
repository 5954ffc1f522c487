/*
 * Formats, parses and compares dates through ICU, in the time zone and locale that appZone() takes
 * from the settings. format() and parse() share the per-thread cache in formatter(), while the day
 * and year functions build a fresh calendar with calendarAt() and may therefore change it freely.
 * ICU counts milliseconds, so seconds are multiplied by 1000 on the way in and divided on the way
 * out. Failures come back as an empty string, nullopt, false, 0 or the unchanged date.
 */
#include "platform/base/Date.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/Settings.h"

namespace base {

Date Date::now() {
    return Date{Clock::now()};
}

namespace dates {
namespace {

constexpr const char* kDefaultTimeZone = "Asia/Shanghai";
constexpr const char* kDefaultLocale = "zh_CN";

struct Zone {
    std::string timeZone;
    std::string locale;
};

// Read at every use, so that a changed setting takes effect without a restart; an empty
// value counts as unset.
Zone appZone() {
    Zone zone{Settings::string("app.timeZone"), Settings::string("app.locale")};
    if (zone.timeZone.empty()) zone.timeZone = kDefaultTimeZone;
    if (zone.locale.empty()) zone.locale = kDefaultLocale;
    return zone;
}

icu::UnicodeString toIcu(const std::string& s) {
    return icu::UnicodeString::fromUTF8(s);
}

// The caller owns the result; both users release() it into an ICU object that adopts it.
std::unique_ptr<icu::TimeZone> makeTimeZone(const std::string& id) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toIcu(id)));
    // ICU answers an unknown name with "Etc/Unknown" (GMT); a wrong setting falls back to
    // the default zone rather than shifting every date silently.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone.reset(icu::TimeZone::createTimeZone(kDefaultTimeZone));
    return zone;
}

// Formatters are costly to build and not safe to share between threads: one cache per
// thread, keyed by zone, locale and pattern.
icu::SimpleDateFormat* formatter(const std::string& pattern) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const Zone zone = appZone();
    // Zone and locale are part of the key, so a changed setting simply misses the old entries. The
    // pattern stands last because it may contain line breaks itself.
    const std::string key = zone.timeZone + '\n' + zone.locale + '\n' + pattern;
    // The cache keeps ownership, and a later call on this thread may clear it: use the pointer at
    // once, and never store it or hand it to another thread.
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    // Keeps the cache bounded: the 65th distinct key empties it and starts again.
    if (cache.size() >= 64) cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    auto made =
        std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale(zone.locale.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    made->adoptTimeZone(makeTimeZone(zone.timeZone).release());
    // A lenient formatter would roll 2023-02-30 over to 2 March instead of refusing it.
    made->setLenient(false);
    return cache.emplace(key, std::move(made)).first->second.get();
}

std::unique_ptr<icu::Calendar> calendarAt(Date d) {
    if (!std::isfinite(d.secondsSince1970)) return nullptr;
    const Zone zone = appZone();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        makeTimeZone(zone.timeZone).release(), icu::Locale(zone.locale.c_str()), status));
    if (U_FAILURE(status) || !calendar) return nullptr;
    calendar->setTime(d.secondsSince1970 * 1000.0, status);
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

}  // namespace

std::string format(Date d, const std::string& icuPattern) {
    icu::SimpleDateFormat* fmt = formatter(icuPattern);
    if (!fmt || !std::isfinite(d.secondsSince1970)) return {};
    icu::UnicodeString out;
    fmt->format(d.secondsSince1970 * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<Date> parse(const std::string& text, const std::string& icuPattern) {
    icu::SimpleDateFormat* fmt = formatter(icuPattern);
    if (!fmt || text.empty()) return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition position(0);
    const UDate millis = fmt->parse(input, position);
    // On failure ICU returns 0, which is also a valid date, so only the position tells the two
    // apart. The index must also reach the end: "2024-01-02x" read as "yyyy-MM-dd" stops at 10 of
    // 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date{millis / 1000.0};
}

bool isToday(Date d) {
    return isSameDay(d, Date::now());
}

bool isSameDay(Date a, Date b) {
    auto ca = calendarAt(a);
    auto cb = calendarAt(b);
    if (!ca || !cb) return false;
    UErrorCode status = U_ZERO_ERROR;
    // The day of the year covers month and day together; the era is compared because year numbers
    // can repeat from one era to another.
    for (UCalendarDateFields field : {UCAL_ERA, UCAL_YEAR, UCAL_DAY_OF_YEAR}) {
        if (ca->get(field, status) != cb->get(field, status)) return false;
    }
    return U_SUCCESS(status);
}

int yearsBetween(Date from, Date to) {
    auto calendar = calendarAt(from);
    if (!calendar || !std::isfinite(to.secondsSince1970)) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Counts completed years only: from 2000-06-15 to 2024-06-14 gives 23, and a day later 24. The
    // call also moves the calendar forward, which is harmless as it is used just once.
    const int32_t years = calendar->fieldDifference(to.secondsSince1970 * 1000.0, UCAL_YEAR, status);
    return U_SUCCESS(status) ? years : 0;
}

Date startOfDay(Date d) {
    auto calendar = calendarAt(d);
    if (!calendar) return d;
    // Clearing the fields finds midnight in the app's zone, not in UTC: in Asia/Shanghai second 0
    // is 08:00, so the result is -28800.
    for (UCalendarDateFields field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) {
        calendar->set(field, 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    return U_SUCCESS(status) ? Date{millis / 1000.0} : d;
}

}  // namespace dates
}  // namespace base
