#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sandbox/Clock.h"

namespace sandbox {

// When the demo world's interviews take place. applications.json gives each as whole days from
// today ("DaysFromToday", a letter's "InterviewDaysFromToday") at a time of day, written for a
// world started in the morning with the day's interviews in the afternoon. Today of those days is
// the start's day while the earliest interview given for today lies at least kRoomAhead after the
// start; a world started later finds that interview and every later one a day further on, so that
// they, and the talk that names them, lie ahead of the start whenever it is, with room for a walk
// through the app. Days before today count from the start's day: a past interview stays past.
// Immutable once made; any thread may read it.
class DemoSchedule {
  public:
    static constexpr int64_t kRoomAhead = 2 * kHourMillis;

    DemoSchedule() = default;
    // The interviews of applications.json's content.
    explicit DemoSchedule(const nlohmann::json& applications);

    // The days today's interviews lie after the start's day: 0 or 1.
    [[nodiscard]] long daysAhead(int64_t start) const;
    // The moment of an interview `days` from today at `time` ("HH:mm[:ss]") in a world started at
    // `start`.
    [[nodiscard]] int64_t at(int64_t start, long days, std::string_view time) const;
    // The seeded interview of the user's application to the position; nullopt when it has none.
    [[nodiscard]] std::optional<int64_t> interviewOf(int64_t start, const std::string& userId,
                                                     const std::string& positionId) const;

  private:
    // Milliseconds after midnight of the earliest interview given for today; none: no such one.
    std::optional<int64_t> earliestToday_;
    struct Seeded {
        long days = 0;
        std::string time;
    };
    std::map<std::pair<std::string, std::string>, Seeded> interviews_;  // by user id, position id
};

// When the user's interview for the position is (milliseconds since 1970); nullopt for none.
using InterviewLookup =
    std::function<std::optional<int64_t>(const std::string& userId, const std::string& positionId)>;

// The interviews as the applications file at `path` seeds them for a world started at `start`; a
// missing or unreadable file has none.
[[nodiscard]] InterviewLookup seededInterviews(const std::string& path, int64_t start);

// The interview at `at` as someone writing at `writtenAt` names it: its day ("今天", "明天", "后天",
// else "12月19日"), part of the day and clock time ("今天下午两点半"); with `clock` false, its day and
// part of the day alone ("明天下午").
[[nodiscard]] std::string interviewWhen(int64_t at, int64_t writtenAt, bool clock = true);
// The text with every "{interview:USER/POSITION}" written as interviewWhen names that interview
// to someone writing at `writtenAt`, and every "{interview-day:USER/POSITION}" as its day and part
// of the day, so that demo texts take their day and time from the records. A marker of an
// interview the lookup does not know is left as it is.
[[nodiscard]] std::string withInterviewTimes(std::string_view text, int64_t writtenAt,
                                             const InterviewLookup& interviewAt);

}  // namespace sandbox
