// The demo backend's side of a seeker's applications: the list of applied positions, the
// resume-state lists, an application's interview details with the seeker's refusal and
// evaluation, and the recruiters' interview letters.
//
// One world with the job search: every application is a mark in DemoData::appliedPositions
// (applying from a position page adds one). applications.json gives some of them a state
// beyond "sent" (viewed, not suitable, invited, refused, interviewed), an interview and an
// earlier evaluation; the others read as sent. What happened is placed before the demo world's
// start as every seed is (seededMoment), its days counted back from the start's day; an interview
// counts its days from today as DemoSchedule places them, ahead of the start whenever it is:
//   {"applications": [{"UserId", "items": [{"PositionId", "Status", "DisposeStatus",
//        "OperateDaysAgo", "OperateTime" ("HH:mm:ss"), "AppliedDaysAgo", "AppliedTime", "Unread", "Picture"
//        (a web file), "Interview": {"DaysFromToday", "Time", "Address", "Contact", "Phones",
//        "PersonalScore", "PersonalEvaluation"}}]}],
//    "letters": [{"UserId", "items": [{"PositionId", "InterviewDaysFromToday", "InterviewTime"
//        ("HH:mm"), "CreatedDaysAgo", "CreatedTime", "PostPhone", "UserName"}]}]}
//
// States ("Status"), one for both sides (CompanyResumeBackend.cpp moves them): 1 sent, 2 viewed,
// 3 pending, 4 invited to an interview (the only one the seeker may refuse, until it begins; then
// the seeker's lists answer it as 10, interview held, which reads "面试已结束" and which the app
// offers no refusal of), 5 interview refused, 6 hired, 7 not suitable, 8 not suitable after the
// interview, 9 not suitable after hiring. A company's move writes the moment it happened
// ("OperatedAt", milliseconds) and an arranged interview's ("At") over the seeded days. The list codes
// ("ResumeType"): 1 viewed (viewed and pending, "简历被查看"), 2 interviews (those with an interview), 3
// all. Lists come newest operation first. Opening an application's details marks its change
// as seen. Refusing an interview and evaluating it are kept for the run; an interview is
// evaluated once by each side.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {

// The moment `days` after today's date (negative: before) at the local time "HH:mm[:ss]".
int64_t dayAt(int64_t nowMillis, int days, const std::string& time) {
    std::tm local = localCalendar(nowMillis);
    int hour = 0, minute = 0, second = 0;
    std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second);
    local.tm_mday += days;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return localCalendarMillis(local);
}

int64_t daySeedSpan(const DemoClock& clock, long days, const std::string& time) {
    if (time.empty()) return std::clamp(days, 0L, 36500L) * kDayMillis;
    int hour = 0, minute = 0, second = 0;
    std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second);
    return clock.daySpan(days, ((int64_t(hour) * 60 + minute) * 60 + second) * 1000);
}

int64_t daysBeforeStart(const DemoClock& clock, long days, const std::string& time) {
    return clock.seeded(daySeedSpan(clock, days, time));
}

int64_t applicationOperatedAt(const DemoData& data, const nlohmann::json& state) {
    if (state.contains("OperatedAt")) return fields::number(state, "OperatedAt");
    // One nobody has moved yet changed last when it was delivered.
    const bool moved = fields::textOrNumber(state, "Status") != "1" && state.contains("OperateDaysAgo");
    return daysBeforeStart(data.clock, fields::number(state, moved ? "OperateDaysAgo" : "AppliedDaysAgo"),
                           fields::textOrNumber(state, moved ? "OperateTime" : "AppliedTime"));
}

int64_t interviewAt(const DemoData& data, const nlohmann::json& interview) {
    if (interview.contains("At")) return fields::number(interview, "At");
    return data.schedule.at(data.clock.startedAt(), fields::number(interview, "DaysFromToday"),
                            fields::textOrNumber(interview, "Time"));
}

namespace {

constexpr const char* kSent = "简历已投递";
constexpr const char* kInterviewed = "面试已结束";
constexpr const char* kInvited = "4";
constexpr const char* kInterviewHeld = "10";
constexpr const char* kRefused = "5";
constexpr const char* kDefaultPicture = "Images/hot-1.png";

// The resume-state lists: `PageIndex` and `PageSize` only (10 a page when absent).
constexpr PagePolicy kResumeStatePaging{.pageSize = 10};
// The application records and the letters: the app sends `OperateType` "more" and an empty
// `CreateDateTime` on every page, which change nothing.
constexpr PagePolicy kAppliedPaging{};

// "yyyy/MM/dd HH:mm:ss", the lists' form of a moment.
std::string slashed(int64_t millis) {
    return localTimeText(millis, "%Y/%m/%d %H:%M:%S");
}

// An invitation (state 4) to an interview that has not begun: the seeker may still refuse it.
bool interviewAhead(const DemoData& data, const nlohmann::json& state) {
    return fields::textOrNumber(state, "Status") == kInvited && state.contains("Interview") &&
           interviewAt(data, state["Interview"]) > data.clock.now();
}

// An invitation whose interview has begun: it is over, and no longer the seeker's to refuse.
bool interviewHeld(const DemoData& data, const nlohmann::json& state) {
    return fields::textOrNumber(state, "Status") == kInvited && state.contains("Interview") &&
           !interviewAhead(data, state);
}

// The state in words as the seeker reads it.
std::string disposeStatus(const DemoData& data, const nlohmann::json& state) {
    return interviewHeld(data, state) ? kInterviewed : fields::textOrNumber(state, "DisposeStatus");
}

// The state's code as the seeker's lists answer it.
std::string seekerStatus(const DemoData& data, const nlohmann::json& state) {
    return interviewHeld(data, state) ? kInterviewHeld : fields::textOrNumber(state, "Status");
}

nlohmann::json* findState(DemoData& data, const std::string& userId, const std::string& positionId) {
    auto it = data.applicationStates.find(userId);
    if (it == data.applicationStates.end()) return nullptr;
    for (auto& state : it->second)
        if (fields::textOrNumber(state, "PositionId") == positionId) return &state;
    return nullptr;
}

// One row of the resume-state lists, with the moment that orders it.
struct StateRow {
    int64_t operated = 0;
    nlohmann::json row;
};

std::vector<StateRow> stateRows(const Context& context) {
    const std::string userId = context.account->userId();
    std::vector<StateRow> rows;
    auto marks = context.data.appliedPositions.find(userId);
    if (marks == context.data.appliedPositions.end()) return rows;
    std::vector<std::string> ids;
    for (const auto& mark : marks->second) ids.push_back(mark.positionId);
    const auto items = positionListItems(context, ids);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_null()) continue;
        const auto& item = items[i];
        const nlohmann::json* state = findState(context.data, userId, ids[i]);
        StateRow entry;
        entry.operated = state ? applicationOperatedAt(context.data, *state) : marks->second[i].time;
        nlohmann::json& row = entry.row;
        row["Path"] = webAddress(context.request, state && !fields::textOrNumber(*state, "Picture").empty()
                                                      ? fields::textOrNumber(*state, "Picture")
                                                      : std::string(kDefaultPicture));
        row["PostName"] = fields::textOrNumber(item, "PostName");
        row["PostCity"] = fields::textOrNumber(item, "Area");
        row["CompanyName"] = fields::textOrNumber(item, "CompanyName");
        row["Payroll"] = fields::textOrNumber(item, "Payroll");
        row["OperateDate"] = slashed(entry.operated);
        row["DisposeStatus"] = state ? disposeStatus(context.data, *state) : std::string(kSent);
        row["Status"] = state ? seekerStatus(context.data, *state) : std::string("1");
        row["PersonalUnreadStatus"] = state && state->value("Unread", false);
        row["PositionId"] = ids[i];
        row["CompanyId"] = marks->second[i].companyId;
        row["InterViewAddress"] = "";
        row["InterViewTime"] = "";
        if (state && state->contains("Interview")) {
            const auto& interview = (*state)["Interview"];
            row["InterViewAddress"] = fields::textOrNumber(interview, "Address");
            row["InterViewTime"] = slashed(interviewAt(context.data, interview));
        }
        rows.push_back(std::move(entry));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.operated > b.operated; });
    return rows;
}

bool listed(const nlohmann::json& row, const std::string& resumeType) {
    // Viewed: the applications a company has read and not yet moved on (viewed, pending); the
    // interviews have their own list and the answers tell their own state.
    if (resumeType == "1") {
        const std::string status = fields::textOrNumber(row, "Status");
        return status == "2" || status == "3";
    }
    if (resumeType == "2") return !fields::textOrNumber(row, "InterViewTime").empty();
    return true;
}

}  // namespace

ResumeStateCounts resumeStateCounts(const Context& context) {
    ResumeStateCounts counts;
    for (const auto& entry : stateRows(context)) {
        counts.viewed += listed(entry.row, "1");
        counts.interviews += listed(entry.row, "2");
        counts.all += listed(entry.row, "3");
    }
    return counts;
}

namespace {

// MemberContacts/GetEmploymentMessage: one page of a resume-state list (see the top).
nlohmann::json getEmploymentMessage(const Context& context) {
    const std::string resumeType = context.request.valueOr("ResumeType");
    if (resumeType != "1" && resumeType != "2" && resumeType != "3") return envelope("0", "列表类型有误");
    const AskedPage asked(context.request, kResumeStatePaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::vector<nlohmann::json> rows;
    for (auto& entry : stateRows(context)) {
        if (!listed(entry.row, resumeType)) continue;
        entry.row["row"] = std::to_string(rows.size() + 1);
        rows.push_back(std::move(entry.row));
    }
    auto answer = envelope("1", "", asked.page->cut(rows));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

// MemberContacts/MyReceiveCV: the positions the caller applied to as the lists receive them,
// the latest first, each with `ApplyCreateDateTime` ("yyyy-MM-dd HH:mm").
nlohmann::json myReceiveCV(const Context& context) {
    const AskedPage asked(context.request, kAppliedPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::vector<DemoData::PositionMark> marks;
    if (auto it = context.data.appliedPositions.find(context.account->userId());
        it != context.data.appliedPositions.end()) {
        marks = it->second;
    }
    std::reverse(marks.begin(), marks.end());
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.time > b.time; });
    std::vector<std::string> ids;
    for (const auto& mark : marks) ids.push_back(mark.positionId);
    const auto items = positionListItems(context, ids);
    std::vector<nlohmann::json> listedItems;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_null()) continue;
        nlohmann::json item = items[i];
        item["ApplyCreateDateTime"] = timeFlagText(marks[i].time).substr(0, 16);
        listedItems.push_back(std::move(item));
    }
    auto answer = envelope("1", "", asked.page->cut(listedItems));
    asked.page->answerCount(answer, listedItems.size());
    return answer;
}

// MemberContacts/GetHRLetter: the caller's interview letters, the latest first.
nlohmann::json getHRLetter(const Context& context) {
    const AskedPage asked(context.request, kAppliedPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::vector<nlohmann::json> letters;
    auto it = context.data.hrLetters.find(context.account->userId());
    if (it != context.data.hrLetters.end()) {
        for (const auto& seed : it->second) {
            const auto item = positionListItems(context, {fields::textOrNumber(seed, "PositionId")}).front();
            if (item.is_null()) continue;
            // A letter a company sent in this run holds its moments; a seeded one, its days.
            const auto created =
                seed.contains("CreatedAt")
                    ? fields::number(seed, "CreatedAt")
                    : daysBeforeStart(context.data.clock, fields::number(seed, "CreatedDaysAgo"),
                                      fields::textOrNumber(seed, "CreatedTime"));
            const auto interview = seed.contains("InterviewAt")
                                       ? fields::number(seed, "InterviewAt")
                                       : context.data.schedule.at(context.data.clock.startedAt(),
                                                                  fields::number(seed, "InterviewDaysFromToday"),
                                                                  fields::textOrNumber(seed, "InterviewTime"));
            letters.push_back({{"InterviewTime", timeFlagText(interview).substr(0, 16)},
                               {"Address", fields::textOrNumber(item, "Address")},
                               {"CompanyName", fields::textOrNumber(item, "CompanyName")},
                               {"PostPhone", fields::textOrNumber(seed, "PostPhone")},
                               {"CreateDateTime", timeFlagText(created).substr(0, 16)},
                               {"PostName", fields::textOrNumber(item, "PostName")},
                               {"UserName", fields::textOrNumber(seed, "UserName")}});
        }
    }
    auto answer = envelope("1", "", asked.page->cut(letters));
    asked.page->answerCount(answer, letters.size());
    return answer;
}

// MemberContacts/GetPersonalResumeDetails: the interview of the caller's (`ToUserId`)
// application to `PositionId`; an empty address when none is arranged.
nlohmann::json getPersonalResumeDetails(const Context& context) {
    const std::string userId = context.account->userId();
    if (context.request.valueOr("ToUserId") != userId) return envelope("0", "只能查看自己的申请");
    const std::string positionId = context.request.valueOr("PositionId");
    const auto item = positionListItems(context, {positionId}).front();
    auto marks = context.data.appliedPositions.find(userId);
    const bool applied = marks != context.data.appliedPositions.end() &&
                         std::any_of(marks->second.begin(), marks->second.end(),
                                     [&](const auto& mark) { return mark.positionId == positionId; });
    if (item.is_null() || !applied) return envelope("0", "没有找到该职位的申请");
    nlohmann::json* state = findState(context.data, userId, positionId);
    nlohmann::json details = {{"InterViewContactPhone", ""},
                              {"ID", wholeNumber(positionId).value_or(0)},
                              {"Payroll", fields::textOrNumber(item, "Payroll")},
                              {"InterViewTime", ""},
                              {"CompanyName", fields::textOrNumber(item, "CompanyName")},
                              {"PostName", fields::textOrNumber(item, "PostName")},
                              {"Path", webAddress(context.request, kDefaultPicture)},
                              {"PersonalScore", ""},
                              {"PostCity", fields::textOrNumber(item, "Area")},
                              {"InterViewContact", ""},
                              {"ModiDateTime", timeFlagText(context.data.clock.now())},
                              {"InterViewAddress", ""},
                              {"PersonalEvaluation", ""}};
    if (state) {
        (*state)["Unread"] = false;
        if (!fields::textOrNumber(*state, "Picture").empty())
            details["Path"] = webAddress(context.request, fields::textOrNumber(*state, "Picture"));
        if (state->contains("Interview")) {
            const auto& interview = (*state)["Interview"];
            details["InterViewContactPhone"] = fields::textOrNumber(interview, "Phones");
            details["InterViewContact"] = fields::textOrNumber(interview, "Contact");
            details["InterViewAddress"] = fields::textOrNumber(interview, "Address");
            details["InterViewTime"] = slashed(interviewAt(context.data, interview));
            details["PersonalScore"] = fields::textOrNumber(interview, "PersonalScore");
            details["PersonalEvaluation"] = fields::textOrNumber(interview, "PersonalEvaluation");
        }
    }
    return envelope("1", "", nlohmann::json::array({details}));
}

// MemberContacts/RefuseInterview: only an invitation (state 4) to an interview still ahead can be
// refused.
nlohmann::json refuseInterview(const Context& context) {
    nlohmann::json* state =
        findState(context.data, context.account->userId(), context.request.valueOr("PositionId"));
    if (!state || !interviewAhead(context.data, *state)) return envelope("0", "该面试不能拒绝");
    moveApplication(context.data, *state, std::atoi(kRefused), "拒绝面试");
    (*state)["Unread"] = false;  // the seeker's own move
    return envelope("1", "已拒绝该面试");
}

// MemberContacts/RecruitmentAppraiseMark: the seeker's evaluation of an interview (the personal
// fields) or the company's of an interviewee (the enterprise fields), once each.
nlohmann::json recruitmentAppraiseMark(const Context& context) {
    const std::string seeker = context.request.valueOr("toEmployId");
    const std::string positionId = context.request.valueOr("PositionId");
    const std::string personal = context.request.valueOr("PersonalEvaluation");
    const std::string enterprise = context.request.valueOr("EnterprisesEvaluation");
    if (personal.empty() && enterprise.empty()) return envelope("0", "请填写评价内容");
    const bool bySeeker = !personal.empty();
    const std::string caller = context.account->userId();
    if (bySeeker && caller != seeker) return envelope("0", "只能评价自己的面试");
    nlohmann::json* state = findState(context.data, seeker, positionId);
    if (!state || !state->contains("Interview")) return envelope("0", "该职位没有安排面试");
    const auto item = positionListItems(context, {positionId}).front();
    if (!bySeeker && (item.is_null() || fields::textOrNumber(item, "FromCompanyId") != caller))
        return envelope("0", "只能评价本公司的面试");
    const char* scoreKey = bySeeker ? "PersonalScore" : "EnterpriseScore";
    const char* textKey = bySeeker ? "PersonalEvaluation" : "EnterprisesEvaluation";
    auto& interview = (*state)["Interview"];
    if (!fields::textOrNumber(interview, textKey).empty()) return envelope("0", "您已评价过该面试");
    const auto score = wholeNumber(context.request.valueOr(scoreKey));
    if (!score || *score < 0 || *score > 10) return envelope("0", "评分有误");
    interview[scoreKey] = std::to_string(*score);
    interview[textKey] = bySeeker ? personal : enterprise;
    return envelope("1", "评价成功");
}

constexpr Endpoint kResumeStateEndpoints[] = {
    {"MemberContacts", "MyReceiveCV", Access::SignedIn, &myReceiveCV},
    {"MemberContacts", "GetHRLetter", Access::SignedIn, &getHRLetter},
    {"MemberContacts", "GetEmploymentMessage", Access::SignedIn, &getEmploymentMessage},
    {"MemberContacts", "GetPersonalResumeDetails", Access::SignedIn, &getPersonalResumeDetails},
    {"MemberContacts", "RefuseInterview", Access::SignedIn, &refuseInterview},
    {"MemberContacts", "RecruitmentAppraiseMark", Access::SignedIn, &recruitmentAppraiseMark},
};

// The "items" of each {"UserId", "items"} entry of the file's list, by user id.
std::map<std::string, std::vector<nlohmann::json>> byUser(const nlohmann::json& file, const char* list) {
    std::map<std::string, std::vector<nlohmann::json>> out;
    auto entries = file.find(list);
    if (entries == file.end() || !entries->is_array()) return out;
    for (const auto& entry : *entries) {
        if (!entry.is_object() || !entry.contains("items") || !entry["items"].is_array()) continue;
        auto& items = out[fields::textOrNumber(entry, "UserId")];
        for (const auto& item : entry["items"])
            if (item.is_object() && !fields::textOrNumber(item, "PositionId").empty()) items.push_back(item);
    }
    return out;
}

}  // namespace

EndpointTable resumeStateEndpoints() {
    return kResumeStateEndpoints;
}

void seedApplications(DemoData& data) {
    auto file = data.files.find("applications.json");
    if (file == data.files.end() || !file->second.is_object()) return;
    data.applicationStates = byUser(file->second, "applications");
    data.hrLetters = byUser(file->second, "letters");
    data.schedule = DemoSchedule(file->second);
    const nlohmann::json* positions = nullptr;
    if (auto found = data.files.find("positions.json");
        found != data.files.end() && found->second.is_object() && found->second.contains("positions")) {
        positions = &found->second["positions"];
    }
    if (!positions || !positions->is_array()) return;
    for (auto& [userId, states] : data.applicationStates) {
        // A state naming no position is left out; the rest become the user's applications.
        std::erase_if(states, [&](const nlohmann::json& state) {
            return std::none_of(positions->begin(), positions->end(), [&](const nlohmann::json& position) {
                return position.is_object() &&
                       fields::textOrNumber(position, "ID") == fields::textOrNumber(state, "PositionId");
            });
        });
        auto& marks = data.appliedPositions[userId];
        std::vector<DemoData::PositionMark> seeded;
        for (const auto& state : states) {
            const std::string id = fields::textOrNumber(state, "PositionId");
            if (std::any_of(marks.begin(), marks.end(),
                            [&](const auto& mark) { return mark.positionId == id; }))
                continue;
            std::string companyId;
            for (const auto& position : *positions)
                if (position.is_object() && fields::textOrNumber(position, "ID") == id)
                    companyId = fields::textOrNumber(position, "CompanyId");
            const int64_t time = daysBeforeStart(data.clock, fields::number(state, "AppliedDaysAgo"),
                                                 fields::textOrNumber(state, "AppliedTime"));
            seeded.push_back({id, companyId, time});
        }
        // Kept oldest first.
        std::stable_sort(seeded.begin(), seeded.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        marks.insert(marks.begin(), seeded.begin(), seeded.end());
    }
}

}  // namespace sandbox
