#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace base {

// The text of the demo's hour (KQX_DEMO_HOUR, DemoHour.h), read alike by the app and by the
// services' sandbox, which links nothing else of the platform: "HH:MM" or "HH:MM@S", S whole
// seconds since 1970. Each process turns it into a shift of its own wall clock in its own way.
struct DemoHourSetting {
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    // The machine's moment at which the wall clock read that time; none: the moment it is read.
    std::optional<int64_t> anchorSeconds;
};

namespace demo_hour_detail {

// The whole text as a decimal number of digits alone.
inline std::optional<int64_t> digitsOnly(std::string_view text) {
    int64_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace demo_hour_detail

// The setting read; nullopt for a text of any other form.
[[nodiscard]] inline std::optional<DemoHourSetting> readDemoHourSetting(std::string_view setting) {
    using demo_hour_detail::digitsOnly;
    DemoHourSetting read;
    const auto at = setting.find('@');
    if (at != std::string_view::npos) {
        // Up to a time far beyond any machine's, and within reach of the milliseconds.
        constexpr int64_t kLatestSeconds = 100'000'000'000;
        const auto seconds = digitsOnly(setting.substr(at + 1));
        if (!seconds || *seconds > kLatestSeconds) return std::nullopt;
        read.anchorSeconds = *seconds;
    }
    const std::string_view time = setting.substr(0, at);
    const auto colon = time.find(':');
    if (colon == std::string_view::npos || colon < 1 || colon > 2 || time.size() != colon + 3)
        return std::nullopt;
    const auto hour = digitsOnly(time.substr(0, colon));
    const auto minute = digitsOnly(time.substr(colon + 1));
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    read.hour = static_cast<int>(*hour);
    read.minute = static_cast<int>(*minute);
    return read;
}

}  // namespace base
