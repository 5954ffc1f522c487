#include "platform/base/DemoHour.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/base/Date.h"

namespace base {
namespace {

// The whole text as a decimal number of digits alone.
std::optional<int64_t> digitsOnly(std::string_view text) {
    int64_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> demoHourShift(std::string_view setting, double machineNow) {
    const auto at = setting.find('@');
    const std::string_view time = setting.substr(0, at);
    double anchor = machineNow;
    if (at != std::string_view::npos) {
        // Within a century of now either way: a moment of this machine's life.
        constexpr int64_t kCentury = 100LL * 366 * 24 * 3600;
        const auto seconds = digitsOnly(setting.substr(at + 1));
        if (!seconds || std::abs(double(*seconds) - machineNow) > double(kCentury)) return std::nullopt;
        anchor = double(*seconds);
    }
    const auto colon = time.find(':');
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || time.size() != colon + 3) return std::nullopt;
    const auto hour = digitsOnly(time.substr(0, colon));
    const auto minute = digitsOnly(time.substr(colon + 1));
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    const double start = dates::startOfDay(Date{anchor}).secondsSince1970 + double(*hour * 3600 + *minute * 60);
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
