// When the demo world's seeded activity happened, wherever its clock starts: between 08:00 and
// 22:00 of the days before the start, on the start's day only between 08:00 and the start (a start
// before 08:00 has a quiet day so far), in the seeds' order and spread over minutes and seconds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"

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

}  // namespace
}  // namespace sandbox
