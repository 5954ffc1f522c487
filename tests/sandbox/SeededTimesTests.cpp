// When the demo world's seeded activity happened, wherever its clock starts: between 08:00 and
// 22:00 of the days before the start, on the start's day only between 08:00 and the start (a start
// before 08:00 has a quiet day so far), in the seeds' order and spread over minutes and seconds.
// And the demo's day at any hour: what is still to come lies ahead of the start, and every text
// that names it names it as its records hold it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoMessagingWorld.h"
#include "sandbox/DemoSchedule.h"
#include "sandbox/payloads.pb.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/MessagingTestClient.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kSeeker;

constexpr int64_t kMinute = 60 * 1000;

// A start at that local time of day on a fixed day, with seconds of its own.
struct Start {
    int hour;
    int minute;
    int second;
};
const Start kStarts[] = {{2, 21, 37}, {7, 59, 12}, {8, 0, 0}, {13, 0, 41}, {23, 59, 5}};

int64_t startAt(const Start& start) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = start.hour;
    local.tm_min = start.minute;
    local.tm_sec = start.second;
    return localCalendarMillis(local);
}

std::string startName(const Start& start) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d:%02d:%02d", start.hour, start.minute, start.second);
    return name;
}

std::string day(int64_t millis) {
    return localTimeText(millis, "%Y-%m-%d");
}
// Milliseconds since local midnight.
int64_t timeOfDay(int64_t millis) {
    const auto midnight = localMillis(day(millis));
    return millis - *midnight;
}
// Whole local days from a's date to b's.
int64_t daysBetween(int64_t a, int64_t b) {
    return (*localMillis(day(b)) - *localMillis(day(a)) + kHourMillis) / kDayMillis;
}

// Where a seeded moment may fall for a world started at `start`; "" when it may, else why not.
std::string misplaced(int64_t moment, int64_t start) {
    const int64_t time = timeOfDay(moment);
    if (moment > start) return "after the start";
    if (time < 8 * kHourMillis || time > 22 * kHourMillis) return "outside 08:00-22:00";
    if (day(moment) == day(start) && timeOfDay(start) <= 8 * kHourMillis) return "on a quiet day";
    return "";
}

class SeededMomentsTest : public ::testing::TestWithParam<Start> {};

// Spans of every size up to forty days, seven minutes and a few seconds apart.
TEST_P(SeededMomentsTest, SpansFallInWakingHoursInTheirOrderNearTheirDays) {
    const int64_t start = startAt(GetParam());
    int64_t later = start + 1;
    int today = 0;
    for (int64_t span = 0; span <= 40 * kDayMillis; span += 7 * kMinute + 13 * 1000) {
        const int64_t moment = seededMoment(start, span);
        ASSERT_EQ(misplaced(moment, start), "") << localTimeText(moment) << " for a span of " << span;
        ASSERT_LT(moment, later) << "the order, at a span of " << span;
        later = moment;
        // On the day the span reaches back to, or for a night hour on the evening before or the
        // morning after.
        const int64_t days = daysBetween(moment, start), reached = daysBetween(start - span, start);
        ASSERT_LE(std::abs(days - reached), 1) << localTimeText(moment) << " for a span of " << span;
        today += day(moment) == day(start);
    }
    // The start's own moment is the start itself when it falls in waking hours.
    const int64_t time = timeOfDay(start);
    if (time > 8 * kHourMillis && time <= 22 * kHourMillis) {
        EXPECT_EQ(seededMoment(start, 0), start);
        EXPECT_GT(today, 0);
        // Spans of whole days, from a waking hour, keep their days.
        for (int days = 1; days <= 30; ++days)
            EXPECT_EQ(daysBetween(seededMoment(start, days * kDayMillis), start), days) << days;
    } else {
        EXPECT_LT(seededMoment(start, 0), start);
    }
}

// Seeds an even number of hours apart do not share their minutes and seconds, as a day's
// doings never do.
TEST_P(SeededMomentsTest, SeedsEvenlyApartAreSpreadOverMinutesAndSeconds) {
    const int64_t start = startAt(GetParam());
    std::set<std::string> minutes, seconds;
    for (int hours = 1; hours <= 60; ++hours) {
        const int64_t moment = seededMoment(start, hours * kHourMillis);
        minutes.insert(localTimeText(moment, "%M"));
        seconds.insert(localTimeText(moment, "%S"));
    }
    EXPECT_GE(minutes.size(), 25u);
    EXPECT_GE(seconds.size(), 25u);
}

// Seeds given as a day and a time of day: on their very day when it is one before the start's,
// in their order, the start's day's own before the start.
TEST_P(SeededMomentsTest, DaySeedsKeepTheirDaysAndTheirOrder) {
    const int64_t start = startAt(GetParam());
    int64_t earlier = 0;
    for (long days = 30; days >= 0; --days) {
        for (int64_t time = 0; time < kDayMillis; time += 17 * kMinute) {
            const int64_t moment = seededMomentOnDay(start, days, time);
            ASSERT_EQ(misplaced(moment, start), "") << days << " days back at " << time;
            ASSERT_GT(moment, earlier) << days << " days back at " << time;
            earlier = moment;
            // On its own day; the start's day's own on that day unless the start is a quiet one;
            // a waking hour's seed near its time of day: from 09:00 to 21:00 moved by minutes at
            // most, in the first and last hours, which share theirs with the night, by half an hour.
            const bool quiet = timeOfDay(start) <= 8 * kHourMillis;
            if (days > 0 || !quiet)
                ASSERT_EQ(daysBetween(moment, start), days) << days << " days back at " << time;
            const bool midDay = time >= 9 * kHourMillis && time <= 21 * kHourMillis;
            if (days > 0 && !quiet && time >= 8 * kHourMillis && time <= 22 * kHourMillis)
                ASSERT_LE(std::abs(timeOfDay(moment) - time), (midDay ? 6 : 36) * kMinute)
                    << days << " days back at " << time;
        }
    }
    // The first of a day and the last of the day before stay on their days.
    for (long days = 1; days <= 30; ++days) {
        ASSERT_EQ(daysBetween(seededMomentOnDay(start, days, 8 * kHourMillis), start), days) << days;
        ASSERT_EQ(daysBetween(seededMomentOnDay(start, days, 22 * kHourMillis), start), days) << days;
    }
    // A whole day's seed takes a time of day of its own.
    std::set<int64_t> times;
    for (int id = 810001; id <= 810100; ++id) {
        const int64_t time = seededTimeOfDay(std::to_string(id));
        EXPECT_GE(time, 8 * kHourMillis);
        EXPECT_LT(time, 22 * kHourMillis);
        EXPECT_EQ(time, seededTimeOfDay(std::to_string(id)));
        times.insert(time);
    }
    EXPECT_GE(times.size(), 95u);
}

// Seeds of the night take minutes of their own at their end of the day, in their order, rather than
// the day's first or last seconds.
TEST_P(SeededMomentsTest, NightSeedsSpreadOverTheEdgesOfTheirDay) {
    const int64_t start = startAt(GetParam());
    const auto at = [](int hour, int minute, int second) {
        return ((int64_t(hour) * 60 + minute) * 60 + second) * 1000;
    };
    struct Night {
        const char* what;
        std::vector<int64_t> times;  // in order
        int64_t from, to;            // where they fall
    } nights[] = {
        {"before dawn",
         {at(0, 40, 0), at(5, 12, 9), at(7, 37, 10), at(7, 59, 34)},
         at(8, 0, 0),
         at(8, 40, 0)},
        {"late evening",
         {at(22, 5, 15), at(22, 57, 14), at(23, 0, 28), at(23, 58, 0)},
         at(21, 20, 0),
         at(22, 0, 0)},
    };
    for (const auto& night : nights) {
        SCOPED_TRACE(night.what);
        int64_t earlier = 0;
        for (const int64_t time : night.times) {
            const int64_t moment = seededMomentOnDay(start, 3, time);
            EXPECT_EQ(daysBetween(moment, start), 3);
            EXPECT_GE(timeOfDay(moment), night.from) << localTimeText(moment);
            EXPECT_LE(timeOfDay(moment), night.to) << localTimeText(moment);
            // Even the two seeds 22 minutes apart before dawn stay apart by more than seconds.
            if (earlier) EXPECT_GE(moment - earlier, 30 * 1000) << localTimeText(moment);
            earlier = moment;
        }
    }
}

// The moments alone cost little: starts through the morning, when the start's day holds little.
const Start kMomentStarts[] = {{2, 21, 37}, {7, 59, 12}, {8, 0, 0},   {8, 1, 30},  {9, 0, 7},
                               {10, 0, 3},  {12, 0, 0},  {13, 0, 41}, {21, 30, 9}, {23, 59, 5}};

INSTANTIATE_TEST_SUITE_P(Starts, SeededMomentsTest, ::testing::ValuesIn(kMomentStarts), [](const auto& info) {
    return "at" + startName(info.param).substr(0, 5).erase(2, 1);
});

// The demo backend's answers, started at each of those times: every seeded moment they carry
// falls where a person's would.
class SeededAnswersTest : public sandbox::testing::DemoServerTest,
                          public ::testing::WithParamInterface<Start> {
  protected:
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }

    // Every row of a list, page after page (at most 30), the page number under `pageKey`.
    std::vector<nlohmann::json> rows(const std::string& root, const std::string& action,
                                     std::vector<std::pair<std::string, std::string>> values,
                                     const char* caller, const char* pageKey = "PageIndex") {
        std::vector<nlohmann::json> all;
        values.emplace_back(pageKey, "");
        for (int page = 1; page <= 30; ++page) {
            values.back().second = std::to_string(page);
            httplib::Headers headers;
            for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
            const auto answer = signedInCall(root, action, headers, caller);
            if (!answer.is_object() || answer.value("status", "") != "1" || !answer["userInfo"].is_array() ||
                answer["userInfo"].empty())
                break;
            for (const auto& row : answer["userInfo"]) all.push_back(row);
            if (!action.ends_with("GetRecruitmentMessage") && answer["userInfo"].size() < 100) break;
        }
        return all;
    }

    // A moment as the answers write it: "yyyy-MM-dd HH:mm[:ss]" or "yyyy/MM/dd HH:mm:ss".
    static std::optional<int64_t> moment(std::string text) {
        for (auto& c : text)
            if (c == '/') c = '-';
        if (text.size() == 16) text += ":00";
        return localMillis(text);
    }

    std::atomic<int64_t> now_{startAt(GetParam())};
};

TEST_P(SeededAnswersTest, EverySeededMomentFallsWhereAPersonsWould) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    const Values paged = {{"OperateType", "more"}, {"CreateDateTime", ""}, {"PageSize", "100"}};
    const Values pagedLower = {{"operateType", "more"}, {"createDateTime", ""}, {"pageSize", "100"}};
    const auto with = [](Values values, const Values& more) {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    };
    struct List {
        const char* what;
        std::vector<nlohmann::json> rows;
        std::vector<const char*> keys;
    };
    const List lists[] = {
        {"the company's positions",
         rows("center", "MemberContacts/GetJobOffers", with(paged, {{"JobType", ""}, {"PostStatus", ""}}),
              kCompany),
         {"CreateDateTime"}},
        {"the received resumes",
         rows("center", "MemberContacts/GetRecruitmentMessage",
              {{"CompanyId", kCompany}, {"ResumeType", "3"}, {"InterviewTime", ""}, {"PageSize", "10"}},
              kCompany),
         {"CreateDate", "UpdateDate"}},
        {"the collected resumes",
         rows("center", "MemberContacts/MyCollectionCVInfos", with(paged, {{"userId", ""}}), kCompany),
         {"CreateDateTime"}},
        {"the favourites",
         rows("center", "MemberContacts/MyCollectionJobs", paged, kSeeker),
         {"ApplyCreateDateTime"}},
        {"the applications",
         rows("center", "MemberContacts/MyReceiveCV", paged, kSeeker),
         {"ApplyCreateDateTime"}},
        {"the resume states",
         rows("center", "MemberContacts/GetEmploymentMessage", with(paged, {{"ResumeType", "3"}}), kSeeker),
         {"OperateDate"}},
        {"the letters", rows("center", "MemberContacts/GetHRLetter", paged, kSeeker), {"CreateDateTime"}},
        {"an application's course",
         rows("center", "MemberContacts/GetResumeCourse", {{"ToUserId", kSeeker}, {"PositionId", "810025"}},
              kSeeker),
         {"OperationDate"}},
        {"a position's comments",
         rows("center", "MemberContacts/GetPositionCommentInfo", {{"positionId", "810003"}}, kSeeker),
         {"CreateDateTime"}},
        {"the blocked users",
         rows("community", "CommunityContacts/GetDynamicShield", paged, kSeeker),
         {"createDateTime"}},
        {"the likes received",
         rows("community", "CommunityContacts/GetDynamicWatch", with(paged, {{"watchType", "other"}}),
              kSeeker),
         {"createDateTime"}},
        {"the mentions",
         rows("community", "CommunityContacts/GetDynamicRemind", with(paged, {{"remindType", "other"}}),
              kSeeker),
         {"createDateTime"}},
        {"the statuses",
         rows("community", "CommunityContacts/GetAllDynamic", with(paged, {{"DynamicTagId", "1"}}), kSeeker),
         {"CreateDateTime"}},
        {"the comments received",
         rows("community", "CommunityContacts/GetDynamicReview", with(paged, {{"reviewType", "other"}}),
              kSeeker),
         {"createDateTime"}},
        {"the gold coins",
         rows("center", "MemberContacts/GetMyGoldInfo", pagedLower, kSeeker, "pageIndex"),
         {"CreateDateTime"}},
        {"the experience",
         rows("center", "MemberContacts/GetMyExperienceInfo", pagedLower, kSeeker, "pageIndex"),
         {"CreateDateTime"}},
        {"the lottery wins",
         rows("home", "LotteryContacts/GetMyWinningDetails", pagedLower, kSeeker, "pageIndex"),
         {"WinningDateTime"}},
        {"the friend requests",
         rows("contacts", "VexaroContacts/GetGoodFriendsApplication", pagedLower, kSeeker, "pageIndex"),
         {"CreateDateTime"}},
    };
    const int64_t start = now_;
    int today = 0;
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        int seen = 0;
        for (const auto& row : list.rows) {
            for (const char* key : list.keys) {
                const auto at = moment(row.value(key, ""));
                ASSERT_TRUE(at) << key << " of " << row.dump().substr(0, 300);
                EXPECT_EQ(misplaced(*at, start), "") << key << " " << row.value(key, "");
                today += day(*at) == day(start);
                ++seen;
            }
        }
        EXPECT_GT(seen, 0);
    }
    if (timeOfDay(start) >= 9 * kHourMillis) EXPECT_GT(today, 0);

    // The company's new resumes of today are those it received today.
    long receivedToday = 0;
    for (const auto& row : lists[1].rows)
        receivedToday += day(*moment(row.value("CreateDate", ""))) == day(start);
    httplib::Headers type = {{"UserType", testing::requestForm("1")}};
    const auto counts = signedInCall("home", "HomeContacts/GetProportion", type, kCompany);
    ASSERT_EQ(counts.value("status", ""), "1");
    EXPECT_EQ(counts["userInfo"].back().value("Employment", ""),
              "今日新增简历" + std::to_string(receivedToday) + "份");
}

INSTANTIATE_TEST_SUITE_P(Starts, SeededAnswersTest, ::testing::ValuesIn(kStarts), [](const auto& info) {
    return "at" + startName(info.param).substr(0, 5).erase(2, 1);
});

// The demo's hour (the setting's reading is the platform's, tested there): the shift makes the
// sandbox's wall clock read that time of the service's day (China Standard Time), at the machine's
// moment or at the one the setting names, and the wall clock follows it, the machine's does not.
TEST(DemoHour, TheSandboxsWallClockReadsTheDemosHourOfTheServicesDay) {
    const int64_t machine = startAt({3, 12, 5});
    // 00:30 of the next day here, still the day before in UTC.
    const int64_t pastMidnight = *localMillis("2026-12-15 00:30:00");
    EXPECT_EQ(localTimeText(machine + demoHourShift("13:00", machine).value_or(0)), "2026-12-14 13:00:00");
    // 3 h 12 min before the named moment, at which it read 21:30.
    EXPECT_EQ(
        localTimeText(machine +
                      demoHourShift("21:30@" + std::to_string(machine / 1000 + 3 * 3600 + 12 * 60), machine)
                          .value_or(0)),
        "2026-12-14 18:18:00");
    EXPECT_EQ(
        localTimeText(pastMidnight +
                      demoHourShift("08:00@" + std::to_string(pastMidnight / 1000), machine).value_or(0)),
        "2026-12-15 08:00:00");
    EXPECT_FALSE(demoHourShift("24:00", machine));

    const int64_t shift = 5 * kHourMillis + 1234;
    setWallClockShift(shift);
    const int64_t machineNow = machineMillis();
    const int64_t wall = nowMillis();
    setWallClockShift(0);
    EXPECT_GE(wall - machineNow, shift);
    EXPECT_LT(wall - machineNow, shift + 60 * 1000);
    EXPECT_LT(nowMillis() - machineMillis(), 60 * 1000);
}

// An interview's time as people write it, from the day it is written on.
TEST(DemoInterviewWording, TheDayAndTimeAsPeopleSayThem) {
    const auto at = [](const char* text) { return *localMillis(text); };
    const int64_t morning = at("2026-12-14 08:40:00");
    struct Case {
        const char* interview;
        int64_t writtenAt;
        std::string when;  // with the clock
        std::string day;   // its day and part alone
    } cases[] = {
        {"2026-12-14 14:30:00", morning, "今天下午两点半", "今天下午"},
        {"2026-12-15 14:30:00", at("2026-12-14 21:50:00"), "明天下午两点半", "明天下午"},
        {"2026-12-15 14:30:00", at("2026-12-15 00:10:00"), "今天下午两点半", "今天下午"},
        {"2026-12-16 09:30:00", morning, "后天上午九点半", "后天上午"},
        {"2026-12-19 10:00:00", morning, "12月19日上午十点", "12月19日上午"},
        {"2027-01-02 16:00:00", morning, "1月2日下午四点", "1月2日下午"},
        {"2026-12-13 10:30:00", morning, "昨天上午十点半", "昨天上午"},
        {"2026-12-14 12:00:00", morning, "今天中午十二点", "今天中午"},
        {"2026-12-14 12:30:00", morning, "今天中午十二点半", "今天中午"},
        {"2026-12-14 09:05:00", morning, "今天上午九点零五分", "今天上午"},
        {"2026-12-14 16:15:00", morning, "今天下午四点十五分", "今天下午"},
        {"2026-12-14 13:45:00", morning, "今天下午一点四十五分", "今天下午"},
        {"2026-12-14 11:20:00", morning, "今天上午十一点二十分", "今天上午"},
        {"2026-12-14 19:00:00", morning, "今天晚上七点", "今天晚上"},
        {"2026-12-14 05:10:00", at("2026-12-13 22:00:00"), "明天凌晨五点十分", "明天凌晨"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interview);
        EXPECT_EQ(interviewWhen(at(c.interview), c.writtenAt), c.when);
        EXPECT_EQ(interviewWhen(at(c.interview), c.writtenAt, false), c.day);
    }

    // Markers in a text take the interview's words as of the writing; others stay as they are.
    const InterviewLookup lookup = [&](const std::string& userId, const std::string& positionId) {
        return userId == "238514" && positionId == "810002" ? std::optional(at("2026-12-15 14:30:00"))
                                                            : std::nullopt;
    };
    const int64_t evening = at("2026-12-14 20:05:00");
    struct Text {
        const char* seeded;
        const char* written;
    } texts[] = {
        {"面试定在{interview:238514/810002}。", "面试定在明天下午两点半。"},
        {"{interview-day:238514/810002}面试，{interview:238514/810002}到", "明天下午面试，明天下午两点半到"},
        {R"({"content":"收到，{interview:238514/810002}准时到"})",
         R"({"content":"收到，明天下午两点半准时到"})"},
        {"{interview:238514/810003} {interview:999/810002}",
         "{interview:238514/810003} {interview:999/810002}"},
        {"{interview:238514-810002} {interview:} {interview-day:238514/810002",
         "{interview:238514-810002} {interview:} {interview-day:238514/810002"},
        {"{web:Pages/fair.html}{files}/a.png {", "{web:Pages/fair.html}{files}/a.png {"},
        {"", ""},
    };
    for (const auto& text : texts) EXPECT_EQ(withInterviewTimes(text.seeded, evening, lookup), text.written);
    EXPECT_EQ(withInterviewTimes("{interview:238514/810002}", evening, nullptr), "{interview:238514/810002}");
}

// Today of the days ahead: the start's day while its first interview lies two hours ahead, else
// the next; the days before stay counted from the start's day.
TEST(DemoInterviewDays, TodaysInterviewsMoveToTheNextDayWhenTheStartComesTooCloseToThem) {
    const auto applications = nlohmann::json::parse(R"({"applications": [{"UserId": "1", "items": [
            {"PositionId": "10", "Interview": {"DaysFromToday": 0, "Time": "14:30:00"}},
            {"PositionId": "11", "Interview": {"DaysFromToday": 2, "Time": "09:30:00"}},
            {"PositionId": "12", "Interview": {"DaysFromToday": -1, "Time": "10:30:00"}},
            {"PositionId": "13"}]}],
        "letters": [{"UserId": "1", "items": [{"PositionId": "14", "InterviewDaysFromToday": 0, "InterviewTime": "12:15"}]}]})");
    const DemoSchedule schedule(applications);
    struct Case {
        const char* start;
        long daysAhead;
    } cases[] = {
        {"2026-12-14 00:00:00", 0}, {"2026-12-14 08:00:00", 0}, {"2026-12-14 10:15:00", 0},
        {"2026-12-14 10:15:01", 1}, {"2026-12-14 13:00:00", 1}, {"2026-12-14 21:00:00", 1},
        {"2026-12-14 23:59:59", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const int64_t start = *localMillis(c.start);
        EXPECT_EQ(schedule.daysAhead(start), c.daysAhead);
        const auto day = [&](long days, const char* time) {
            return localTimeText(*localMillis("2026-12-14 " + std::string(time)) + days * kDayMillis);
        };
        EXPECT_EQ(localTimeText(*schedule.interviewOf(start, "1", "10")), day(c.daysAhead, "14:30:00"));
        EXPECT_EQ(localTimeText(*schedule.interviewOf(start, "1", "11")), day(c.daysAhead + 2, "09:30:00"));
        EXPECT_EQ(localTimeText(*schedule.interviewOf(start, "1", "12")), day(-1, "10:30:00"));
        EXPECT_FALSE(schedule.interviewOf(start, "1", "13"));
        EXPECT_FALSE(schedule.interviewOf(start, "2", "10"));
    }
    // Without interviews for today the days count from the start's day.
    EXPECT_EQ(DemoSchedule(nlohmann::json::object()).daysAhead(*localMillis("2026-12-14 23:00:00")), 0);
}

// A day and a part of it, and a time when given, that a text names, read as its reader takes them
// from the day it was written on: "明天下午两点半", "今天下午", "下午两点半" (the same day).
struct NamedTime {
    std::string words;
    int64_t day = 0;                 // local midnight
    int firstHour = 0, endHour = 0;  // the part of the day, [first, end)
    std::optional<int64_t> at;       // with a clock time

    [[nodiscard]] bool names(int64_t moment) const {
        if (at) return moment == *at;
        return moment >= day + firstHour * kHourMillis && moment < day + endHour * kHourMillis;
    }
};

std::vector<NamedTime> namedTimes(const std::string& text, int64_t writtenAt) {
    static const std::regex when(
        "(今天|明天|后天)?(凌晨|上午|中午|下午|晚上)((十二|十一|十|一|两|三|四|五|六|七|八|九)点"
        "(半|(零|一|二|三|四|五|六|七|八|九|十)+分)?)?");
    static const std::vector<std::string> kHours = {"十二", "一", "两", "三", "四", "五",
                                                    "六",   "七", "八", "九", "十", "十一"};
    static const std::vector<std::string> kDigits = {"零", "一", "二", "三", "四",
                                                     "五", "六", "七", "八", "九"};
    // "零五", "十五", "二十", "四十五": the minutes in words.
    const auto minutes = [](std::string words) {
        int value = 0, digit = 0;
        while (!words.empty()) {
            if (words.rfind("十", 0) == 0) {
                value += (digit ? digit : 1) * 10;
                digit = 0;
                words.erase(0, std::string("十").size());
                continue;
            }
            for (size_t i = 0; i < kDigits.size(); ++i)
                if (words.rfind(kDigits[i], 0) == 0) {
                    digit = int(i);
                    words.erase(0, kDigits[i].size());
                    break;
                }
        }
        return value + digit;
    };
    std::vector<NamedTime> named;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), when); it != std::sregex_iterator(); ++it) {
        const auto& match = *it;
        NamedTime time;
        time.words = match.str();
        const std::string dayWord = match[1].str();
        const long days = dayWord == "明天" ? 1 : dayWord == "后天" ? 2 : 0;
        time.day = *localMillis(localTimeText(writtenAt + days * kDayMillis, "%Y-%m-%d"));
        const std::string part = match[2].str();
        const std::map<std::string, std::pair<int, int>> parts = {
            {"凌晨", {0, 6}}, {"上午", {6, 12}}, {"中午", {12, 13}}, {"下午", {13, 18}}, {"晚上", {18, 24}}};
        std::tie(time.firstHour, time.endHour) = parts.at(part);
        if (match[3].matched) {
            int hour = int(std::find(kHours.begin(), kHours.end(), match[4].str()) - kHours.begin());
            if (time.firstHour >= 12 && hour < 12 && !(part == "中午" && hour == 0)) hour += 12;
            if (part == "中午" && hour == 0) hour = 12;
            const std::string rest = match[5].str();
            const int minute = rest.empty() ? 0
                               : rest == "半"
                                   ? 30
                                   : minutes(rest.substr(0, rest.size() - std::string("分").size()));
            time.at = time.day + (int64_t(hour) * 60 + minute) * 60 * 1000;
        }
        named.push_back(time);
    }
    return named;
}

// The demo started at a chosen hour of a fixed day, its services' clocks set to it as the demo's
// hour sets them: the backend and, beside it, the messaging world whose texts name its interviews.
class DemoDayTest : public sandbox::testing::DemoServerTest, public ::testing::WithParamInterface<Start> {
  protected:
    void SetUp() override {
        setWallClockShift(startAt(GetParam()) - machineMillis());
        start_ = nowMillis() / 1000 * 1000;
        demo_ = std::make_unique<DemoBackend>(kqx::testing::demoDataFolder());
        std::string error;
        ASSERT_TRUE(demo_->load(&error)) << error;
        demo_->install(server_);
        port_ = server_.start();
        ASSERT_GT(port_, 0);
        DemoMessagingWorld::Options options{kqx::testing::demoDataFolder(), 0,
                                            "http://127.0.0.1:" + std::to_string(port_)};
        options.interviewAt = [demo = demo_.get()](const std::string& userId, const std::string& positionId) {
            return demo->interviewAt(userId, positionId);
        };
        world_ = std::make_unique<DemoMessagingWorld>(options);
        world_->setReplyDelay(0);
        ASSERT_TRUE(world_->start(&error)) << error;
        const std::string address = world_->messagingAddress();
        seeker_ = std::make_unique<sandbox::testing::MessagingTestClient>(
            std::stoi(address.substr(address.rfind(':') + 1)), std::string("demo-im-token-") + kSeeker);
        ASSERT_TRUE(seeker_->signedIn());
    }

    void TearDown() override {
        seeker_.reset();
        world_.reset();
        server_.stop();
        setWallClockShift(0);
    }

    // All rows of a list of the seeker's, a page of 100.
    std::vector<nlohmann::json> seekersRows(const std::string& action, const httplib::Headers& values) {
        httplib::Headers headers = values;
        headers.emplace("PageIndex", testing::requestForm("1"));
        headers.emplace("PageSize", testing::requestForm("100"));
        const auto answer = signedInCall("center", "MemberContacts/" + action, headers, kSeeker);
        EXPECT_EQ(answer.value("status", ""), "1") << action;
        std::vector<nlohmann::json> rows;
        if (answer.is_object() && answer["userInfo"].is_array())
            for (const auto& row : answer["userInfo"]) rows.push_back(row);
        return rows;
    }

    static int64_t slashedMoment(std::string text) {
        for (auto& c : text)
            if (c == '/') c = '-';
        if (text.size() == 16) text += ":00";
        const auto at = localMillis(text);
        EXPECT_TRUE(at) << text;
        return at.value_or(0);
    }

    int64_t start_ = 0;
    std::unique_ptr<DemoBackend> demo_;
    std::unique_ptr<DemoMessagingWorld> world_;
    std::unique_ptr<sandbox::testing::MessagingTestClient> seeker_;
};

TEST_P(DemoDayTest, InterviewsAheadLieAheadAndEveryTextNamingOneAgreesWithIt) {
    // Every seeded interview: one of today or later lies ahead with room for a walk through the
    // app; one of a day before stays before the start's day (the past interview the tour evaluates
    // among them).
    const auto applications =
        nlohmann::json::parse(std::ifstream(kqx::testing::demoDataFolder() + "/applications.json"));
    const int64_t midnight = *localMillis(day(start_));
    int ahead = 0;
    for (const auto& seeker : applications["applications"])
        for (const auto& item : seeker["items"]) {
            if (!item.contains("Interview")) continue;
            const std::string who =
                seeker["UserId"].get<std::string>() + "/" + item["PositionId"].get<std::string>();
            const auto at = demo_->interviewAt(seeker["UserId"].get<std::string>(),
                                               item["PositionId"].get<std::string>());
            ASSERT_TRUE(at) << who;
            if (item["Interview"]["DaysFromToday"].get<int>() >= 0) {
                EXPECT_GE(*at, start_ + DemoSchedule::kRoomAhead) << who << " at " << localTimeText(*at);
                ++ahead;
                // Only an invitation, or its refusal, is still to come.
                EXPECT_TRUE(item["DisposeStatus"] == "邀请面试" || item["DisposeStatus"] == "已拒绝面试")
                    << who;
            } else {
                EXPECT_LT(*at, midnight) << who << " at " << localTimeText(*at);
            }
        }
    EXPECT_GT(ahead, 10);
    EXPECT_LT(*demo_->interviewAt("238602", "810065"), midnight);

    // The seeker's own lists agree: an invitation lies ahead, one that reads as over lies behind;
    // the letters name the same times as the applications.
    std::map<std::string, int64_t> interviews;  // by post and company
    std::vector<int64_t> seekersInterviews;
    int64_t invitedAt = 0;  // when the company invited her to the interview the talk is about
    for (const auto& row : seekersRows("GetEmploymentMessage", {{"ResumeType", testing::requestForm("2")}})) {
        const int64_t at = slashedMoment(row["InterViewTime"]);
        const std::string status = row["DisposeStatus"];
        SCOPED_TRACE(row["PostName"].get<std::string>() + " " + status + " " + localTimeText(at));
        if (status == "邀请面试") {
            EXPECT_EQ(row["Status"], "4");
            EXPECT_GE(at, start_ + DemoSchedule::kRoomAhead);
        } else if (status == "面试已结束") {
            EXPECT_LT(at, start_);
            EXPECT_NE(row["Status"], "4");  // no refusal offered for what is over
        }
        interviews[row["PostName"].get<std::string>() + " " + row["CompanyName"].get<std::string>()] = at;
        seekersInterviews.push_back(at);
        if (row["PositionId"] == "810002") invitedAt = slashedMoment(row["OperateDate"]);
    }
    ASSERT_GT(invitedAt, 0);
    const auto letters = seekersRows("GetHRLetter", {{"OperateType", testing::requestForm("more")}});
    ASSERT_FALSE(letters.empty());
    for (const auto& letter : letters) {
        const std::string key =
            letter["PostName"].get<std::string>() + " " + letter["CompanyName"].get<std::string>();
        ASSERT_TRUE(interviews.count(key)) << key;
        EXPECT_EQ(slashedMoment(letter["InterviewTime"]), interviews[key]) << key;
    }

    // Every text of the seeker's talks that names a day or time of an interview names one of hers as
    // it stands, still ahead; the demo company's answers likewise, written now.
    struct Written {
        std::string text;
        int64_t at;
    };
    std::vector<Written> talk, answers;
    const auto pulled = seeker_->pull(0);
    for (const auto& message : pulled.list()) talk.push_back({message.content(), message.datatime()});
    int64_t syncTime = talk.empty() ? 0 : talk.back().at;
    for (const char* classname : {"VX:TxtMsg", "VX:ImgMsg", "VX:ImgMsg", "VX:ImgMsg"}) {
        ASSERT_EQ(seeker_->send("ppMsgP", kCompany, testing::demoTalkText("面试是几点？", classname)).status,
                  0);
        size_t before = answers.size();
        for (int notices = 0; answers.size() == before && notices < 10; ++notices) {
            seeker_->notice();
            const auto page = seeker_->pull(syncTime);
            for (const auto& message : page.list()) {
                syncTime = std::max(syncTime, message.datatime());
                if (message.fromuserid() == kCompany && message.direction() == 0)
                    answers.push_back({message.content(), message.datatime()});
            }
        }
        ASSERT_EQ(answers.size(), before + 1);
    }
    int namings = 0;
    const auto check = [&](const Written& written, bool seeded) {
        SCOPED_TRACE(written.text.substr(0, 300) + " at " + localTimeText(written.at));
        EXPECT_EQ(written.text.find("{interview"), std::string::npos);
        if (seeded) EXPECT_LE(written.at, start_);
        for (const auto& named : namedTimes(written.text, written.at)) {
            SCOPED_TRACE(named.words);
            ++namings;
            const auto it = std::find_if(seekersInterviews.begin(), seekersInterviews.end(),
                                         [&](int64_t at) { return named.names(at) && at >= start_; });
            ASSERT_NE(it, seekersInterviews.end()) << "names no interview of hers ahead";
            EXPECT_GT(*it, written.at);
            // Arranged after the invitation went out.
            if (seeded) EXPECT_GE(written.at, invitedAt);
        }
    };
    for (const auto& written : talk) check(written, true);
    const int seededNamings = namings;
    for (const auto& written : answers) check(written, false);
    EXPECT_GE(seededNamings, 2);
    EXPECT_GE(namings - seededNamings, 2);

    // The community's posts and comments about interviews name no day or hour: they cannot follow
    // the clock.
    const auto community =
        nlohmann::json::parse(std::ifstream(kqx::testing::demoDataFolder() + "/community.json"));
    const std::regex dayWords("今天|明天|后天|今晚|凌晨|上午|中午|下午|晚上|点半");
    for (const auto& status : community["statuses"]) {
        std::vector<std::string> texts = {status.value("DynamicConyent", "")};
        for (const auto& comment : status.value("comments", nlohmann::json::array()))
            texts.push_back(comment.value("Content", ""));
        for (const auto& text : texts)
            if (text.find("面试") != std::string::npos || text.find("见！") != std::string::npos)
                EXPECT_FALSE(std::regex_search(text, dayWords)) << text;
    }
}

// At the morning start the demo was written for, in the afternoon and in the evening; just
// either side of the latest start that keeps today's interviews today; and after midnight.
const Start kDayStarts[] = {{8, 0, 0}, {13, 0, 0}, {21, 0, 0}, {9, 59, 30}, {10, 0, 30}, {2, 21, 37}};

INSTANTIATE_TEST_SUITE_P(Starts, DemoDayTest, ::testing::ValuesIn(kDayStarts), [](const auto& info) {
    return "at" + startName(info.param).substr(0, 5).erase(2, 1);
});

}  // namespace
}  // namespace sandbox
