/*
 * Turns the KQX_DEMO_HOUR setting into an offset from the machine's clock: followDemoHour() reads
 * the environment and the time, demoHourShift() does the arithmetic, and Clock::shiftRealWall()
 * receives the result.
 */
#include "platform/base/DemoHour.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/DemoHourSetting.h"

namespace base {

std::optional<double> demoHourShift(std::string_view setting, double machineNow) {
    const auto read = readDemoHourSetting(setting);
    if (!read) return std::nullopt;
    const double anchor = read->anchorSeconds ? double(*read->anchorSeconds) : machineNow;
    // "09:30" adds 34200 seconds to midnight of the anchor's day; with the anchor at 14:00, 50400
    // seconds in, the shift is -16200.
    const double start =
        dates::startOfDay(Date{anchor}).secondsSince1970 + double(read->hour * 3600 + read->minute * 60);
    return start - anchor;
}

bool followDemoHour(std::string* error) {
    const char* setting = std::getenv("KQX_DEMO_HOUR");
    if (!setting || !*setting) return true;
    using namespace std::chrono;
    const double machineNow = duration<double>(system_clock::now().time_since_epoch()).count();
    const auto shift = demoHourShift(setting, machineNow);
    if (!shift) {
        if (error) *error = "KQX_DEMO_HOUR must be a time of day, HH:MM (or HH:MM@seconds since 1970)";
        return false;
    }
    Clock::shiftRealWall(*shift);
    return true;
}

}  // namespace base
