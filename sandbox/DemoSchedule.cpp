/*
 * Works out the moments of the seeded interviews and writes them into texts as Chinese day and
 * time words. The DemoSchedule constructor gathers the interviews and the earliest time given for
 * today; daysAhead turns that time and the world's start into a shift of 0 or 1 day, which at()
 * applies. seededInterviews wraps this as a lookup for one fixed start, and withInterviewTimes
 * uses such a lookup for the markers in a text and interviewWhen for the wording.
 */
#include "sandbox/DemoSchedule.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

// Milliseconds after midnight: "14:30" gives (14 * 60 + 30) * 60 * 1000 = 52200000. Parts that
// sscanf does not find stay 0, so the seconds may be left out.
int64_t timeOfDay(std::string_view time) {
    int hour = 0, minute = 0, second = 0;
    std::sscanf(std::string(time).c_str(), "%d:%d:%d", &hour, &minute, &second);
    return ((int64_t(hour) * 60 + minute) * 60 + second) * 1000;
}

// Each {"UserId", "items": [...]} entry's items under `list`, with their user id.
template <typename Visit>
void eachItem(const nlohmann::json& file, const char* list, Visit visit) {
    const auto entries = file.find(list);
    if (entries == file.end() || !entries->is_array()) return;
    for (const auto& entry : *entries) {
        if (!entry.is_object() || !entry.contains("items") || !entry["items"].is_array()) continue;
        for (const auto& item : entry["items"])
            if (item.is_object()) visit(fields::textOrNumber(entry, "UserId"), item);
    }
}

// The clock time as people say it: "两点半", "十二点", "九点零五分".
std::string clockWords(int hour, int minute) {
    // Indexed by hour % 12, so 0 and 12 both read "十二" and 14 reads "两".
    static const char* const kHours[] = {"十二", "一", "两", "三", "四", "五", "六", "七", "八", "九", "十", "十一"};
    static const char* const kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string words = std::string(kHours[hour % 12]) + "点";
    if (minute == 30) return words + "半";
    if (minute == 0) return words;
    if (minute < 10) return words + "零" + kDigits[minute] + "分";
    // The tens digit is spoken only from 20 on: 15 gives "十五分", 20 "二十分", 45 "四十五分".
    return words + (minute >= 20 ? kDigits[minute / 10] : "") + "十" + kDigits[minute % 10] + "分";
}

const char* partOfDay(int hour) {
    if (hour < 6) return "凌晨";
    if (hour < 12) return "上午";
    if (hour < 13) return "中午";
    if (hour < 18) return "下午";
    return "晚上";
}

// Goes by the calendar date, not the hours between: 00:30 seen from 23:30 the evening before is
// "明天", though only an hour away. Days outside yesterday to the day after tomorrow get their date.
std::string dayWords(int64_t at, int64_t writtenAt) {
    // Noon to noon: whole days between the two dates whatever the hours.
    const int64_t days = (dayAt(at, 0, "12:00") - dayAt(writtenAt, 0, "12:00")) / kDayMillis;
    if (days == 0) return "今天";
    if (days == 1) return "明天";
    if (days == 2) return "后天";
    if (days == -1) return "昨天";
    const std::tm local = localCalendar(at);
    return std::to_string(local.tm_mon + 1) + "月" + std::to_string(local.tm_mday) + "日";
}

}  // namespace

DemoSchedule::DemoSchedule(const nlohmann::json& applications) {
    if (!applications.is_object()) return;
    // Keeps the smallest time of day among the entries for day 0; an entry without a time cannot
    // count.
    const auto today = [this](long days, const std::string& time) {
        if (days != 0 || time.empty()) return;
        const int64_t at = timeOfDay(time);
        if (!earliestToday_ || at < *earliestToday_) earliestToday_ = at;
    };
    eachItem(applications, "applications", [&](const std::string& userId, const nlohmann::json& item) {
        const auto interview = item.find("Interview");
        if (interview == item.end() || !interview->is_object()) return;
        const Seeded seeded{fields::number(*interview, "DaysFromToday"), fields::textOrNumber(*interview, "Time")};
        today(seeded.days, seeded.time);
        interviews_[{userId, fields::textOrNumber(item, "PositionId")}] = seeded;
    });
    // Letters only help to find the earliest time today. They are not entered in interviews_, so
    // interviewOf does not find them.
    eachItem(applications, "letters", [&](const std::string&, const nlohmann::json& item) {
        today(fields::number(item, "InterviewDaysFromToday"), fields::textOrNumber(item, "InterviewTime"));
    });
}

long DemoSchedule::daysAhead(int64_t start) const {
    if (!earliestToday_) return 0;
    // With the earliest interview at 14:30 and two hours of room, a start at 12:30 still gives 0
    // and one at 12:31 gives 1.
    return start + kRoomAhead <= dayAt(start, 0, "00:00") + *earliestToday_ ? 0 : 1;
}

int64_t DemoSchedule::at(int64_t start, long days, std::string_view time) const {
    // When daysAhead is 1, day 0 becomes 1 and day 2 becomes 3, while day -1 stays -1.
    return dayAt(start, int(days >= 0 ? days + daysAhead(start) : days), std::string(time));
}

std::optional<int64_t> DemoSchedule::interviewOf(int64_t start, const std::string& userId,
                                                 const std::string& positionId) const {
    const auto found = interviews_.find({userId, positionId});
    if (found == interviews_.end()) return std::nullopt;
    return at(start, found->second.days, found->second.time);
}

InterviewLookup seededInterviews(const std::string& path, int64_t start) {
    std::ifstream in(path);
    // The file is read once, here, and copies of the returned function share the one schedule. A
    // failed parse gives a discarded value instead of throwing; that is no object, so the schedule
    // stays empty.
    const auto schedule =
        std::make_shared<const DemoSchedule>(in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json());
    return [schedule, start](const std::string& userId, const std::string& positionId) {
        return schedule->interviewOf(start, userId, positionId);
    };
}

std::string interviewWhen(int64_t at, int64_t writtenAt, bool clock) {
    const std::tm local = localCalendar(at);
    std::string words = dayWords(at, writtenAt) + partOfDay(local.tm_hour);
    return clock ? words + clockWords(local.tm_hour, local.tm_min) : words;
}

std::string withInterviewTimes(std::string_view text, int64_t writtenAt, const InterviewLookup& interviewAt) {
    static constexpr std::string_view kClock = "{interview:";
    static constexpr std::string_view kDay = "{interview-day:";
    std::string out;
    while (!text.empty()) {
        const auto open = text.find('{');
        out += text.substr(0, open);
        if (open == std::string_view::npos) break;
        text.remove_prefix(open);
        const bool clock = text.starts_with(kClock);
        const auto close = text.find('}');
        const auto slash = text.find('/');
        std::optional<int64_t> at;
        // slash < close also refuses a marker without a slash, as npos is larger than any position
        // found. In "{interview:12/34}" the slash is at 13 and the brace at 16, which gives user
        // "12" and position "34".
        if ((clock || text.starts_with(kDay)) && close != std::string_view::npos && slash < close && interviewAt) {
            const auto user = text.substr(0, slash).substr((clock ? kClock : kDay).size());
            at = interviewAt(std::string(user), std::string(text.substr(slash + 1, close - slash - 1)));
        }
        if (!at) {
            // Only the brace is copied and passed over, so the scan goes on right behind it and
            // still finds a marker that begins inside the text left as it is.
            out += '{';
            text.remove_prefix(1);
            continue;
        }
        out += interviewWhen(*at, writtenAt, clock);
        text.remove_prefix(close + 1);
    }
    return out;
}

}  // namespace sandbox
