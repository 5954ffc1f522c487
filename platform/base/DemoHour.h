#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The demo's hour: the setting KQX_DEMO_HOUR, which scripts/run hands alike to the app, to the
// services' sandbox and to the demo company's own client, so that the app can be shown as at any
// time of day without moving the machine's clock. "HH:MM" is the local time (the app's time zone)
// the wall clock reads now, today; "HH:MM@S" the time it read at the machine's moment S (whole
// seconds since 1970), on S's day: the form scripts/run hands on, in which processes started
// apart agree to the millisecond.

// How far ahead of the machine's clock (seconds; negative: behind) the wall clock runs for the
// setting, at the machine's time `machineNow`; nullopt for a text of any other form.
[[nodiscard]] std::optional<double> demoHourShift(std::string_view setting, double machineNow);
// Shifts the real wall clock (Clock::shiftRealWall) for $KQX_DEMO_HOUR; true when it is unset or
// empty. False, with `error` saying why, for a value of another form. At the process's start.
[[nodiscard]] bool followDemoHour(std::string* error);

}  // namespace base
