// The demo backend's side of a company's candidates: a resume as the company reads it, the moves
// of an application between its states, interviews and letters, collected resumes and the
// positions a candidate may be invited to.
//
// One application per seeker and position, kept in DemoData::applicationStates (the seeker's
// lists read the same records, ResumeStateBackend.cpp), with one state for both sides:
//   0 none (a resume met through search: no application), 1 not viewed, 2 viewed, 3 pending,
//   4 invited to an interview, 5 interview refused, 6 hired, 7 not suitable, 8 not suitable
//   after the interview, 9 not suitable after hiring.
// A position the seeker applied to from its page has a mark but no state yet: it reads as 1.
// The moves a company makes:
//   CompanyIntervie, AddHRLetter   0-3 -> 4 (from 0 they make the application)
//   CompanyOffer                   4 -> 6
//   EliminateResumes               1-3 -> 7, 4 -> 8, 6 -> 9
//   ResumePending                  7-9 -> 3
// any other is refused with "0" and a message and changes nothing. Each move records a step of
// the application's course (GetResumeCourse), the text the seeker's lists show and the moment.
//
//   GetCompanyResumeDetails  ToUserId, PositionId, IsShow: "0" for PositionId gives the resume
//                            alone (state 0); one of the caller's positions gives that
//                            application (marked viewed: 1 -> 2), its interview in
//                            `intervieInfo` when IsShow is "1". The owner reads the own resume.
//                            Anyone else gets no phone number where the owner hides it.
//   UpdateInterviewTime      toUserId, positionId, InterviewTime ("yyyy-MM-dd HH:mm") of an
//                            arranged interview (state 4)
//   CollectionCVInfos        CollectionUserId: once per company and resume
//   GetInviteJobOffers       ToUserId: the caller's open positions, each with IsInvite
//                            ("True" when that candidate was invited for it), PostPhone, Address
// An interview is arranged for later: an invitation (CompanyIntervie, AddHRLetter) or a new time
// whose minute has passed is refused with "面试时间不能早于当前时间". A candidate is invited for a
// position once: a second invitation is refused with what became of the first (one still to
// come is moved with UpdateInterviewTime instead).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

// The positions a candidate may be invited to: one page of 200 unless asked otherwise.
constexpr PagePolicy kInviteOffersPaging{.pageSize = 200};
// The received resumes by state: `PageIndex` and `PageSize` only, 10 a page.
constexpr PagePolicy kRecruitmentPaging{.pageSize = 10};
// The applications' anchored lists (see anchoredApplicationPage).
constexpr PagePolicy kApplicationsPaging{.anchor = PagePolicy::Anchor::NewOrMore};

// What each state reads as on the company's pages and in the seeker's lists.
struct ApplicationStateText {
    const char* company;
    const char* seeker;
};
constexpr ApplicationStateText kApplicationStateTexts[] = {
    {"", ""},
    {"未查看", "简历已投递"},
    {"已查看", "简历被查看"},
    {"待处理", "简历被查看"},
    {"已邀请面试", "邀请面试"},
    {"拒绝面试", "已拒绝面试"},
    {"已录用", "已录用"},
    {"不合适", "不合适"},
    {"面试后不合适", "不合适"},
    {"录用后不合适", "不合适"},
};
constexpr int kNotViewed = 1;
constexpr int kViewed = 2;
constexpr int kInvitedState = 4;
constexpr const char* kAppliedStep = "投递简历";
constexpr const char* kApplicationPicture = "Images/hot-1.png";

int statusOf(const nlohmann::json& state) {
    return static_cast<int>(fields::number(state, "Status"));
}

int64_t appliedAt(const DemoData& data, const nlohmann::json& state) {
    if (state.contains("AppliedAt")) return fields::number(state, "AppliedAt");
    return daysBeforeStart(data.clock, fields::number(state, "AppliedDaysAgo"),
                           fields::textOrNumber(state, "AppliedTime"));
}

const DemoData::PositionMark* appliedMark(const DemoData& data, const std::string& userId,
                                          const std::string& positionId) {
    auto marks = data.appliedPositions.find(userId);
    if (marks == data.appliedPositions.end()) return nullptr;
    for (const auto& mark : marks->second)
        if (mark.positionId == positionId) return &mark;
    return nullptr;
}

// The application of userId to positionId; one applied from the position page gets its state
// (not viewed) here. nullptr when there is none (state 0).
nlohmann::json* application(DemoData& data, const std::string& userId, const std::string& positionId) {
    auto& states = data.applicationStates[userId];
    for (auto& state : states)
        if (fields::textOrNumber(state, "PositionId") == positionId) return &state;
    const DemoData::PositionMark* mark = appliedMark(data, userId, positionId);
    if (!mark) return nullptr;
    states.push_back({{"PositionId", positionId},
                      {"Status", std::to_string(kNotViewed)},
                      {"DisposeStatus", kApplicationStateTexts[kNotViewed].seeker},
                      {"AppliedAt", mark->time},
                      {"OperatedAt", mark->time},
                      {"Unread", false},
                      {"Picture", kApplicationPicture}});
    return &states.back();
}

// The steps a seeded application went through to reach its state, after the delivery.
std::vector<const char*> seededSteps(int status) {
    switch (status) {
        case 2:
            return {"简历被查看"};
        case 3:
            return {"简历被查看", "返回待处理"};
        case 4:
            return {"简历被查看", "邀请面试"};
        case 5:
            return {"简历被查看", "邀请面试", "拒绝面试"};
        case 6:
            return {"简历被查看", "邀请面试", "录用"};
        case 7:
            return {"简历被查看", "简历不合适"};
        case 8:
            return {"简历被查看", "邀请面试", "面试后不合适"};
        case 9:
            return {"简历被查看", "邀请面试", "录用", "录用后不合适"};
        default:
            return {};
    }
}

// The course, oldest first, as {"OperationName", "At"}: a seeded application's is spread
// evenly from its delivery to its last move.
nlohmann::json& courseOf(const DemoData& data, nlohmann::json& state) {
    if (state.contains("Course") && state["Course"].is_array()) return state["Course"];
    const int64_t applied = appliedAt(data, state);
    const int64_t operated = std::max(applied, applicationOperatedAt(data, state));
    // A seeded application's steps came between its two seeds, placed as the seeds are.
    const bool seeded = !state.contains("AppliedAt") && !state.contains("OperatedAt");
    const int64_t appliedSpan = daySeedSpan(data.clock, fields::number(state, "AppliedDaysAgo"),
                                            fields::textOrNumber(state, "AppliedTime"));
    const int64_t operatedSpan =
        std::min(appliedSpan, daySeedSpan(data.clock, fields::number(state, "OperateDaysAgo"),
                                          fields::textOrNumber(state, "OperateTime")));
    nlohmann::json course = nlohmann::json::array({{{"OperationName", kAppliedStep}, {"At", applied}}});
    const auto steps = seededSteps(statusOf(state));
    const auto count = int64_t(steps.size());
    for (int64_t i = 1; i <= count; ++i) {
        const int64_t at = seeded ? data.clock.seeded(appliedSpan - (appliedSpan - operatedSpan) * i / count)
                                  : applied + (operated - applied) * i / count;
        course.push_back({{"OperationName", steps[size_t(i - 1)]}, {"At", at}});
    }
    state["Course"] = std::move(course);
    return state["Course"];
}

bool hasLetter(const DemoData& data, const std::string& userId, const std::string& positionId) {
    auto letters = data.hrLetters.find(userId);
    if (letters == data.hrLetters.end()) return false;
    return std::any_of(letters->second.begin(), letters->second.end(), [&](const nlohmann::json& letter) {
        return fields::textOrNumber(letter, "PositionId") == positionId;
    });
}

// Whether the company invited the candidate for the position: an interview arranged (and not
// taken back to pending) or a letter.
bool invitedFor(DemoData& data, const std::string& userId, const std::string& positionId) {
    if (hasLetter(data, userId, positionId)) return true;
    auto states = data.applicationStates.find(userId);
    if (states == data.applicationStates.end()) return false;
    for (const auto& state : states->second) {
        if (fields::textOrNumber(state, "PositionId") != positionId) continue;
        const int status = statusOf(state);
        return status == 4 || status == 5 || status == 6 || status == 8 || status == 9;
    }
    return false;
}

// "yyyy-MM-dd HH:mm" as the forms write it.
std::optional<int64_t> formMinutes(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    return localMillis(text + ":00");
}

// The request's InterviewTime ("yyyy-MM-dd HH:mm"); nullopt with `refusal` set when it does not
// read or its minute is gone: an interview is arranged for later, never for a time past.
std::optional<int64_t> interviewTimeOf(const Context& context, std::string& refusal) {
    const auto at = formMinutes(context.request.valueOr("InterviewTime"));
    if (!at) {
        refusal = "面试时间格式有误";
    } else if (*at + 60 * 1000 <= context.data.clock.now()) {
        refusal = "面试时间不能早于当前时间";
        return std::nullopt;
    }
    return at;
}

std::string minutesText(int64_t millis) {
    return localTimeText(millis, "%Y-%m-%d %H:%M");
}

nlohmann::json interviewRecord(const DemoData& data, const std::string& userId, const std::string& positionId,
                               const std::string& companyId, const nlohmann::json& interview) {
    return {{"UserId", userId},
            {"InterViewContact", fields::textOrNumber(interview, "Contact")},
            {"CompanyId", companyId},
            {"InterViewAddress", fields::textOrNumber(interview, "Address")},
            {"InterViewTime", minutesText(interviewAt(data, interview))},
            {"EnterprisesEvaluation", fields::textOrNumber(interview, "EnterprisesEvaluation")},
            {"InterViewContactPhone", fields::textOrNumber(interview, "Phones")},
            {"ID", std::atoll(userId.c_str()) * 1000000 + std::atoll(positionId.c_str()) % 1000000},
            {"EnterpriseScore", fields::textOrNumber(interview, "EnterpriseScore")}};
}

// The whole resume; without a hidden phone number unless the owner asks.
nlohmann::json resumeRecord(const Context& context, const std::string& userId) {
    nlohmann::json record = fullResume(context, userId);
    if (!record.is_object()) return record;
    auto resume = context.data.resumes.find(userId);
    const bool secret =
        resume != context.data.resumes.end() && resume->second.personal.value("IsSecrecy", false);
    record["IsSecrecy"] = secret;
    if (secret && context.account->userId() != userId) record.erase("Phone");
    record["headPath"] = record.value("Path", "");
    record["OuiPath"] = record.value("Path", "");
    return record;
}

// A resume record as the company reads it, without an application yet: the whole resume and
// the application's fields empty. Null when there is no such resume.
nlohmann::json companyResumeRecord(const Context& context, const std::string& userId) {
    nlohmann::json record = resumeRecord(context, userId);
    if (!record.is_object()) return nullptr;
    record["ToUserId"] = userId;
    record["Status"] = "0";
    record["DisposeStatus"] = "";
    record["PositionId"] = "";
    record["PositionManagementId"] = 0;
    record["InterviewTime"] = "";
    record["PostPhone"] = "";
    record["PostAddress"] = "";
    record["CreateDateTime"] = "";
    record["EnterpriseUnreadStatus"] = false;
    record["IsInvite"] = false;
    record["intervieInfo"] = nlohmann::json::array();
    return record;
}

// Fills the fields of the application to one of the caller's positions (state may be null:
// none yet); its interview goes into `intervieInfo` when asked.
void addApplicationFields(const Context& context, nlohmann::json& record, const std::string& userId,
                          const std::string& positionId, const nlohmann::json* state, bool withInterview) {
    const auto item = positionListItems(context, {positionId}).front();
    record["PositionId"] = positionId;
    record["PositionManagementId"] = std::atol(positionId.c_str());
    record["PostName"] = fields::textOrNumber(item, "PostName");
    record["PostPhone"] = fields::textOrNumber(item, "PostPhone");
    record["PostAddress"] = fields::textOrNumber(item, "Address");
    record["IsInvite"] = invitedFor(context.data, userId, positionId);
    if (!state) return;
    const int status = statusOf(*state);
    record["Status"] = std::to_string(status);
    record["DisposeStatus"] = kApplicationStateTexts[status].company;
    record["CreateDateTime"] = timeFlagText(appliedAt(context.data, *state));
    record["EnterpriseUnreadStatus"] = status == kNotViewed;
    if (state->contains("Interview")) {
        const auto& interview = (*state)["Interview"];
        record["InterviewTime"] = minutesText(interviewAt(context.data, interview));
        if (withInterview)
            record["intervieInfo"].push_back(
                interviewRecord(context.data, userId, positionId, context.account->userId(), interview));
    }
}

// MemberContacts/GetCompanyResumeDetails
nlohmann::json getCompanyResumeDetails(const Context& context) {
    const std::string userId = context.request.valueOr("ToUserId");
    std::string positionId = context.request.valueOr("PositionId");
    if (userId.empty()) return envelope("0", "缺少参数ToUserId");
    if (positionId == "0") positionId.clear();
    nlohmann::json record = companyResumeRecord(context, userId);
    if (record.is_null()) return envelope("0", "该简历不存在");
    if (!positionId.empty()) {
        if (!ownPosition(context, positionId)) return envelope("0", "只能查看本公司职位收到的简历");
        nlohmann::json* state = application(context.data, userId, positionId);
        if (state && statusOf(*state) == kNotViewed)
            moveApplication(context.data, *state, kViewed, "简历被查看");
        addApplicationFields(context, record, userId, positionId, state,
                             context.request.valueOr("IsShow") == "1");
    }
    return envelope("1", "", nlohmann::json::array({std::move(record)}));
}

struct StateMove {
    int from;
    int to;
    const char* step;
};
constexpr StateMove kOfferMoves[] = {{4, 6, "录用"}};
constexpr StateMove kEliminateMoves[] = {{1, 7, "简历不合适"},
                                         {2, 7, "简历不合适"},
                                         {3, 7, "简历不合适"},
                                         {4, 8, "面试后不合适"},
                                         {6, 9, "录用后不合适"}};
constexpr StateMove kPendingMoves[] = {{7, 3, "返回待处理"}, {8, 3, "返回待处理"}, {9, 3, "返回待处理"}};

// CompanyOffer, EliminateResumes, ResumePending: headers PositionId and toEmployId.
template <const auto& moves>
nlohmann::json stateMove(const Context& context) {
    const std::string positionId = context.request.valueOr("PositionId");
    const std::string userId = context.request.valueOr("toEmployId");
    if (!ownPosition(context, positionId)) return envelope("0", "只能处理本公司职位收到的简历");
    nlohmann::json* state = application(context.data, userId, positionId);
    if (!state) return envelope("0", "没有找到该简历的申请");
    const int status = statusOf(*state);
    for (const StateMove& move : moves) {
        if (move.from != status) continue;
        moveApplication(context.data, *state, move.to, move.step);
        return envelope("1", "操作成功");
    }
    return envelope(
        "0", std::string("该简历当前状态为") + kApplicationStateTexts[status].company + "，不能进行此操作");
}

// Arranges an interview: the application (made when there is none) goes from 0-3 to 4.
// Why a candidate is not invited for a position again: what became of the invitation there is.
// One that waits for its day is moved, not sent twice.
std::string invitedAlready(const DemoData& data, const nlohmann::json& state) {
    switch (statusOf(state)) {
        case kInvitedState:
            if (state.contains("Interview") && interviewAt(data, state["Interview"]) > data.clock.now())
                return "已邀请该求职者参加此职位的面试，如需改期请修改面试时间";
            return "该求职者已参加过此职位的面试";
        case 5:
            return "该求职者已拒绝此职位的面试";
        case 6:
            return "该求职者已被此职位录用";
        default:
            return "该求职者已被标为不适合此职位";
    }
}

nlohmann::json invite(const Context& context, const std::string& userId, const std::string& positionId,
                      nlohmann::json interview) {
    if (!ownPosition(context, positionId)) return envelope("0", "只能邀请本公司的职位");
    if (!context.data.resumes.count(userId)) return envelope("0", "该简历不存在");
    nlohmann::json* state = application(context.data, userId, positionId);
    if (!state) {
        const int64_t now = context.data.clock.now();
        context.data.appliedPositions[userId].push_back({positionId, context.account->userId(), now});
        context.data.applicationStates[userId].push_back({{"PositionId", positionId},
                                                          {"Status", "0"},
                                                          {"AppliedAt", now},
                                                          {"OperatedAt", now},
                                                          {"Picture", kApplicationPicture},
                                                          {"Course", nlohmann::json::array()}});
        state = &context.data.applicationStates[userId].back();
    }
    if (statusOf(*state) > 3) return envelope("0", invitedAlready(context.data, *state));
    interview["PersonalScore"] = "";
    interview["PersonalEvaluation"] = "";
    interview["EnterpriseScore"] = "";
    interview["EnterprisesEvaluation"] = "";
    (*state)["Interview"] = std::move(interview);
    moveApplication(context.data, *state, kInvitedState, "邀请面试");
    return envelope("1", "邀请成功");
}

// MemberContacts/CompanyIntervie
nlohmann::json companyIntervie(const Context& context) {
    const auto& request = context.request;
    for (const char* name : {"ToUserId", "PositionId", "InterViewContact", "InterViewContactPhone",
                             "InterViewAddress", "InterviewTime"})
        if (request.valueOr(name).empty()) return envelope("0", std::string("缺少参数") + name);
    std::string refusal;
    const auto at = interviewTimeOf(context, refusal);
    if (!at) return envelope("0", refusal);
    return invite(context, request.valueOr("ToUserId"), request.valueOr("PositionId"),
                  {{"At", *at},
                   {"Address", request.valueOr("InterViewAddress")},
                   {"Contact", request.valueOr("InterViewContact")},
                   {"Phones", request.valueOr("InterViewContactPhone")}});
}

// MemberContacts/AddHRLetter: FromCompanyId (the caller), ToUserId, InterviewTime,
// PositionManagementId. The letter arranges the interview at the position's address and phone.
nlohmann::json addHRLetter(const Context& context) {
    const auto& request = context.request;
    if (request.valueOr("FromCompanyId") != context.account->userId())
        return envelope("0", "只能以本公司名义发送");
    const std::string userId = request.valueOr("ToUserId");
    const std::string positionId = request.valueOr("PositionManagementId");
    std::string refusal;
    const auto at = interviewTimeOf(context, refusal);
    if (!at) return envelope("0", refusal);
    const auto item = positionListItems(context, {positionId}).front();
    if (item.is_null()) return envelope("0", "请选择面试岗位");
    auto answer = invite(context, userId, positionId,
                         {{"At", *at},
                          {"Address", fields::textOrNumber(item, "Address")},
                          {"Contact", fields::textOrNumber(context.account->record, "CompanyName")},
                          {"Phones", fields::textOrNumber(item, "PostPhone")}});
    if (answer.value("status", "") != "1") return answer;
    auto& letters = context.data.hrLetters[userId];
    nlohmann::json sent = {{"PositionId", positionId},
                           {"InterviewAt", *at},
                           {"CreatedAt", context.data.clock.now()},
                           {"PostPhone", fields::textOrNumber(item, "PostPhone")},
                           {"UserName", fields::text(context.data.resumes[userId].personal, "RealName")}};
    letters.insert(letters.begin(), std::move(sent));
    return answer;
}

// MemberContacts/UpdateInterviewTime
nlohmann::json updateInterviewTime(const Context& context) {
    const std::string userId = context.request.valueOr("toUserId");
    const std::string positionId = context.request.valueOr("positionId");
    if (!ownPosition(context, positionId)) return envelope("0", "只能修改本公司职位的面试");
    std::string refusal;
    const auto at = interviewTimeOf(context, refusal);
    if (!at) return envelope("0", refusal);
    nlohmann::json* state = application(context.data, userId, positionId);
    if (!state || statusOf(*state) != kInvitedState || !state->contains("Interview"))
        return envelope("0", "该简历没有待参加的面试");
    (*state)["Interview"]["At"] = *at;
    moveApplication(context.data, *state, kInvitedState, "修改面试时间");
    return envelope("1", "修改成功");
}

// MemberContacts/CollectionCVInfos
nlohmann::json collectionCVInfos(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以收藏简历");
    const std::string userId = context.request.valueOr("CollectionUserId");
    if (!context.data.resumes.count(userId)) return envelope("0", "该简历不存在");
    auto& collected = context.data.collectedResumes[context.account->userId()];
    if (std::any_of(collected.begin(), collected.end(),
                    [&](const auto& entry) { return entry.userId == userId; }))
        return envelope("0", "您已收藏过该简历");
    collected.push_back({userId, {context.data.clock.now(), {}}});
    return envelope("1", "收藏成功");
}

// MemberContacts/GetInviteJobOffers
nlohmann::json getInviteJobOffers(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以邀请面试");
    const AskedPage asked(context.request, kInviteOffersPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    const std::string userId = context.request.valueOr("ToUserId");
    std::vector<nlohmann::json> offers;
    for (const auto& item : companyPositionItems(context, context.account->userId(), Listing::Open)) {
        const std::string id = fields::textOrNumber(item, "ID");
        offers.push_back({{"ID", id},
                          {"IsInvite", invitedFor(context.data, userId, id) ? "True" : "False"},
                          {"PostName", fields::textOrNumber(item, "PostName")},
                          {"PostPhone", fields::textOrNumber(item, "PostPhone")},
                          {"Address", fields::textOrNumber(item, "Address")},
                          {"JobType", fields::textOrNumber(item, "JobType")},
                          {"ExperienceYear", fields::textOrNumber(item, "ExperienceYear")},
                          {"AcademicRequirements", fields::textOrNumber(item, "AcademicRequirements")},
                          {"Payroll", fields::textOrNumber(item, "Payroll")},
                          {"CreateDateTime", fields::textOrNumber(item, "CreateDateTime")},
                          {"PostEmail", fields::textOrNumber(item, "PostEmail")}});
    }
    auto answer = envelope("1", "", asked.page->cut(offers));
    asked.page->answerCount(answer, offers.size());
    return answer;
}

// The caller's applications, newest change first: one per seeker and position of the caller.
struct CompanyApplication {
    std::string userId;
    std::string positionId;
    nlohmann::json* state;
    int64_t changedAt;
};

std::vector<CompanyApplication> companyApplications(const Context& context) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& [userId, marks] : context.data.appliedPositions)
        for (const auto& mark : marks)
            if (mark.companyId == context.account->userId()) keys.emplace_back(userId, mark.positionId);
    std::vector<CompanyApplication> out;
    for (const auto& [userId, positionId] : keys) {
        nlohmann::json* state = application(context.data, userId, positionId);
        if (!state || statusOf(*state) < kNotViewed) continue;
        // A seeded change set later today has not happened yet: it reads as now, so that lists
        // anchored at now still hold it.
        const int64_t changed =
            std::min(applicationOperatedAt(context.data, *state), context.data.clock.now());
        out.push_back({userId, positionId, state, changed});
    }
    std::stable_sort(out.begin(), out.end(), [](const CompanyApplication& a, const CompanyApplication& b) {
        if (a.changedAt != b.changedAt) return a.changedAt > b.changedAt;
        return a.userId + a.positionId < b.userId + b.positionId;
    });
    return out;
}

// Whole years from a "yyyy-MM-dd" birthday to now; empty when the birthday is unreadable.
std::string ageText(const DemoData& data, const std::string& birthday) {
    const auto born = localMillis(birthday.substr(0, 10) + " 00:00:00");
    if (!born) return "";
    const std::string today = localTimeText(data.clock.now(), "%Y-%m-%d");
    int years = std::atoi(today.substr(0, 4).c_str()) - std::atoi(birthday.substr(0, 4).c_str());
    if (today.substr(5, 5) < birthday.substr(5, 5)) --years;
    return std::to_string(std::max(years, 0));
}

// One application as the company's resume lists show it: flat, every value text but the
// unread mark.
nlohmann::json receivedResumeRow(const Context& context, const CompanyApplication& item, std::size_t row) {
    const nlohmann::json resume = resumeForOthers(context, item.userId);
    const nlohmann::json personal = resume.is_object() ? resume : nlohmann::json::object();
    const auto listed = positionListItems(context, {item.positionId}).front();
    const int status = statusOf(*item.state);
    return {{"RealName", fields::textOrNumber(personal, "RealName")},
            {"Gender", fields::textOrNumber(personal, "Gender")},
            {"NativeLand", fields::textOrNumber(personal, "NativeLand")},
            {"WorkYears", fields::textOrNumber(personal, "WorkYears")},
            {"EducationalBackground", fields::textOrNumber(personal, "EducationalBackground")},
            {"PostName", fields::textOrNumber(listed, "PostName")},
            {"Path", fields::textOrNumber(personal, "Path")},
            {"Salary", fields::textOrNumber(personal, "Salary")},
            {"CreateDate", localTimeText(appliedAt(context.data, *item.state), "%Y/%m/%d %H:%M:%S")},
            {"Status", std::to_string(status)},
            {"DisposeStatus", kApplicationStateTexts[status].company},
            {"row", std::to_string(row)},
            {"UpdateDate", localTimeText(item.changedAt, "%Y/%m/%d %H:%M:%S")},
            {"EnterpriseUnreadStatus", status == kNotViewed},
            {"Age", ageText(context.data, fields::textOrNumber(personal, "Birthday"))},
            {"PositionId", item.positionId},
            {"ID", std::to_string(std::atoll(item.userId.c_str()) * 1000000 +
                                  std::atoll(item.positionId.c_str()) % 1000000)},
            {"ToUserId", item.userId}};
}

// "yyyy/M/d H:mm:ss" (the days list's own form) or "yyyy-MM-dd ..." read as a day: its local
// midnight.
std::optional<int64_t> interviewDayStart(const std::string& text) {
    int year = 0, month = 0, day = 0;
    char first = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d", &year, &first, &month, &second, &day) != 5)
        return std::nullopt;
    if (first != second || (first != '/' && first != '-')) return std::nullopt;
    char normal[32];
    std::snprintf(normal, sizeof normal, "%04d-%02d-%02d 00:00:00", year, month, day);
    return localMillis(normal);
}

bool sameDay(int64_t a, int64_t b) {
    return localTimeText(a, "%Y-%m-%d") == localTimeText(b, "%Y-%m-%d");
}

// MemberContacts/GetRecruitmentMessage: CompanyId (the caller), ResumeType "1" pending (states
// 1-3), "3" all, "2" arranged interviews (state 4) on the day of InterviewTime, earliest
// first, each dated (UpdateDate) by its interview; PageIndex, PageSize (10).
nlohmann::json getRecruitmentMessage(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看收到的简历");
    const std::string companyId = context.request.valueOr("CompanyId");
    if (!companyId.empty() && companyId != context.account->userId())
        return envelope("0", "只能查看本公司收到的简历");
    const std::string type = context.request.valueOr("ResumeType");
    if (type != "1" && type != "2" && type != "3") return envelope("0", "列表类型有误");
    const AskedPage asked(context.request, kRecruitmentPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::optional<int64_t> day;
    if (type == "2") {
        day = interviewDayStart(context.request.valueOr("InterviewTime"));
        if (!day) return envelope("0", "面试日期有误");
    }
    std::vector<CompanyApplication> items;
    for (auto& item : companyApplications(context)) {
        const int status = statusOf(*item.state);
        if (type == "1" && status > 3) continue;
        if (type == "2" && (status != kInvitedState || !item.state->contains("Interview") ||
                            !sameDay(interviewAt(context.data, (*item.state)["Interview"]), *day)))
            continue;
        // A day's row tells the interview's time (its UpdateDate) rather than the last change.
        if (type == "2") item.changedAt = interviewAt(context.data, (*item.state)["Interview"]);
        items.push_back(std::move(item));
    }
    // A day's interviews come in the order they take place.
    if (type == "2")
        std::stable_sort(items.begin(), items.end(),
                         [](const CompanyApplication& a, const CompanyApplication& b) {
                             return a.changedAt < b.changedAt;
                         });
    std::vector<nlohmann::json> rows;
    for (const auto& item : items) rows.push_back(receivedResumeRow(context, item, rows.size() + 1));
    auto answer = envelope("1", "", asked.page->cut(rows));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

// MemberContacts/GetInterviewTimesForCompany: one entry per day with an arranged interview, in
// day order, with that day's first interview as "yyyy/M/d H:mm:ss".
nlohmann::json getInterviewTimesForCompany(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看面试");
    std::map<std::string, int64_t> firstOfDay;
    for (const auto& item : companyApplications(context)) {
        if (statusOf(*item.state) != kInvitedState || !item.state->contains("Interview")) continue;
        const int64_t at = interviewAt(context.data, (*item.state)["Interview"]);
        const std::string key = localTimeText(at, "%Y-%m-%d");
        auto [slot, added] = firstOfDay.emplace(key, at);
        if (!added) slot->second = std::min(slot->second, at);
    }
    nlohmann::json days = nlohmann::json::array();
    for (const auto& [key, at] : firstOfDay) {
        const std::string text = localTimeText(at, "%Y-%m-%d %H:%M:%S");
        char shown[40];
        std::snprintf(shown, sizeof shown, "%d/%d/%d %d:%s", std::atoi(text.substr(0, 4).c_str()),
                      std::atoi(text.substr(5, 2).c_str()), std::atoi(text.substr(8, 2).c_str()),
                      std::atoi(text.substr(11, 2).c_str()), text.substr(14).c_str());
        days.push_back({{"InterViewTime", shown}});
    }
    return envelope("1", "", std::move(days));
}

// The filters of the anchored lists, each ignored when empty: the position, the position's job
// type, the candidate's working years and gender.
struct ApplicationFilter {
    std::string positionId;
    std::string jobType;
    std::string workYears;
    std::string gender;
};

ApplicationFilter applicationFilterOf(const BackendRequest& request) {
    return {request.valueOr("PositionManagementId"), request.valueOr("JobType"), request.valueOr("WorkYears"),
            request.valueOr("Gender")};
}

bool passesFilter(const Context& context, const CompanyApplication& item, const ApplicationFilter& filter,
                  std::map<std::string, std::string>& jobTypes) {
    if (!filter.positionId.empty() && item.positionId != filter.positionId) return false;
    if (!filter.jobType.empty()) {
        auto known = jobTypes.find(item.positionId);
        if (known == jobTypes.end())
            known = jobTypes
                        .emplace(item.positionId,
                                 fields::textOrNumber(positionListItems(context, {item.positionId}).front(),
                                                      "JobType"))
                        .first;
        if (known->second != filter.jobType) return false;
    }
    if (filter.workYears.empty() && filter.gender.empty()) return true;
    auto resume = context.data.resumes.find(item.userId);
    if (resume == context.data.resumes.end()) return false;
    const auto& personal = resume->second.personal;
    if (!filter.workYears.empty() && fields::textOrNumber(personal, "WorkYears") != filter.workYears)
        return false;
    return filter.gender.empty() || fields::textOrNumber(personal, "Gender") == filter.gender;
}

// One page of applications, newest first by `at`, anchored like the other lists of the app:
// OperateType "more" pages through those at or before CreateDateTime (the `timeFlag` of an
// earlier answer; all when empty), "new" gives the first PageSize of those after it. The
// answer carries `Count` (all that match) and `timeFlag` (now); an empty page is refused.
nlohmann::json anchoredApplicationPage(const Context& context, std::vector<CompanyApplication> items,
                                       const char* emptyText, bool withInterview) {
    const AskedPage asked(context.request, kApplicationsPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::stable_sort(
        items.begin(), items.end(),
        [](const CompanyApplication& a, const CompanyApplication& b) { return a.changedAt > b.changedAt; });
    const std::size_t count = items.size();
    nlohmann::json page = asked.page->cut(
        count,
        [&](std::size_t i) {
            nlohmann::json record = companyResumeRecord(context, items[i].userId);
            if (!record.is_null())
                addApplicationFields(context, record, items[i].userId, items[i].positionId, items[i].state,
                                     withInterview);
            return record;
        },
        [&](std::size_t i) { return items[i].changedAt; });
    auto answer = page.empty() ? envelope("0", count ? "没有更多数据了" : emptyText)
                               : envelope("1", "", std::move(page));
    asked.page->answerCount(answer, count);
    answer["timeFlag"] = localTimeText(context.data.clock.now());
    return answer;
}

// The caller's applications that pass the request's filters, each dated by its delivery.
std::vector<CompanyApplication> filteredApplications(const Context& context,
                                                     const ApplicationFilter& filter) {
    std::map<std::string, std::string> jobTypes;
    std::vector<CompanyApplication> out;
    for (auto& item : companyApplications(context)) {
        if (!passesFilter(context, item, filter, jobTypes)) continue;
        item.changedAt = appliedAt(context.data, *item.state);
        out.push_back(std::move(item));
    }
    return out;
}

// MemberContacts/MyInviteJobOffers: the candidates with an arranged interview (state 4), dated
// by the invitation's last change, each with its interview; filters PositionManagementId,
// JobType, Gender.
nlohmann::json myInviteJobOffers(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以管理面试");
    ApplicationFilter filter = applicationFilterOf(context.request);
    filter.workYears.clear();
    std::map<std::string, std::string> jobTypes;
    std::vector<CompanyApplication> invited;
    for (auto& item : companyApplications(context))
        if (statusOf(*item.state) == kInvitedState && passesFilter(context, item, filter, jobTypes))
            invited.push_back(std::move(item));
    return anchoredApplicationPage(context, std::move(invited), "没有邀请面试哦", true);
}

// MemberContacts/GetResumePersonalInfo: the applications to one of the caller's positions.
nlohmann::json getResumePersonalInfo(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看收到的简历");
    const std::string positionId = context.request.valueOr("PositionManagementId");
    if (!ownPosition(context, positionId)) return envelope("0", "只能查看本公司职位收到的简历");
    return anchoredApplicationPage(context, filteredApplications(context, {positionId, "", "", ""}),
                                   "没有找到简历哦", false);
}

// MemberContacts/CompanyResumesReceived: all the caller's applications; filters
// PositionManagementId, WorkYears, JobType, Gender.
nlohmann::json companyResumesReceived(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看收到的简历");
    return anchoredApplicationPage(context,
                                   filteredApplications(context, applicationFilterOf(context.request)),
                                   "暂时没有找到简历哦", false);
}

constexpr Endpoint kCompanyResumeEndpoints[] = {
    {"MemberContacts", "GetCompanyResumeDetails", Access::SignedIn, &getCompanyResumeDetails},
    {"MemberContacts", "CompanyOffer", Access::SignedIn, &stateMove<kOfferMoves>},
    {"MemberContacts", "EliminateResumes", Access::SignedIn, &stateMove<kEliminateMoves>},
    {"MemberContacts", "ResumePending", Access::SignedIn, &stateMove<kPendingMoves>},
    {"MemberContacts", "CompanyIntervie", Access::SignedIn, &companyIntervie},
    {"MemberContacts", "AddHRLetter", Access::SignedIn, &addHRLetter},
    {"MemberContacts", "UpdateInterviewTime", Access::SignedIn, &updateInterviewTime},
    {"MemberContacts", "CollectionCVInfos", Access::SignedIn, &collectionCVInfos},
    {"MemberContacts", "GetInviteJobOffers", Access::SignedIn, &getInviteJobOffers},
    {"MemberContacts", "GetRecruitmentMessage", Access::SignedIn, &getRecruitmentMessage},
    {"MemberContacts", "GetInterviewTimesForCompany", Access::SignedIn, &getInterviewTimesForCompany},
    {"MemberContacts", "MyInviteJobOffers", Access::SignedIn, &myInviteJobOffers},
    {"MemberContacts", "GetResumePersonalInfo", Access::SignedIn, &getResumePersonalInfo},
    {"MemberContacts", "CompanyResumesReceived", Access::SignedIn, &companyResumesReceived},
};

}  // namespace

EndpointTable companyResumeEndpoints() {
    return kCompanyResumeEndpoints;
}

nlohmann::json resumeForOthers(const Context& context, const std::string& userId) {
    nlohmann::json record = resumeRecord(context, userId);
    if (record.is_object() && record.value("IsSecrecy", false)) record.erase("Phone");
    return record;
}

ApplicationCounts applicationCounts(const DemoData& data, const std::string& positionId) {
    ApplicationCounts counts;
    const int64_t now = data.clock.now();
    for (const auto& [userId, marks] : data.appliedPositions) {
        for (const auto& mark : marks) {
            if (mark.positionId != positionId) continue;
            ++counts.delivered;
            if (mark.time <= now && sameDay(mark.time, now)) ++counts.today;
            int status = kNotViewed;
            if (auto states = data.applicationStates.find(userId); states != data.applicationStates.end())
                for (const auto& state : states->second)
                    if (fields::textOrNumber(state, "PositionId") == positionId) status = statusOf(state);
            if (status == kNotViewed) ++counts.unread;
        }
    }
    return counts;
}

CompanyResumeCounts companyResumeCounts(const Context& context) {
    CompanyResumeCounts counts;
    const int64_t now = context.data.clock.now();
    for (const auto& item : companyApplications(context)) {
        const int status = statusOf(*item.state);
        ++counts.all;
        counts.pending += status <= 3;
        counts.interviews += status == kInvitedState && item.state->contains("Interview");
        const int64_t applied = appliedAt(context.data, *item.state);
        counts.deliveredToday += applied <= now && sameDay(applied, now);
    }
    return counts;
}

nlohmann::json applicationCourse(DemoData& data, const std::string& userId, const std::string& positionId) {
    nlohmann::json steps = nlohmann::json::array();
    nlohmann::json* state = application(data, userId, positionId);
    if (!state) return steps;
    const nlohmann::json& course = courseOf(data, *state);
    const long base = std::atol(positionId.c_str()) * 100;
    for (std::size_t i = course.size(); i-- > 0;) {
        steps.push_back({{"ID", base + long(i)},
                         {"OperationName", fields::textOrNumber(course[i], "OperationName")},
                         {"OperationDate", timeFlagText(fields::number(course[i], "At"))},
                         {"ResumeId", userId}});
    }
    return steps;
}

void moveApplication(DemoData& data, nlohmann::json& state, int status, const std::string& step) {
    const int64_t now = data.clock.now();
    courseOf(data, state).push_back({{"OperationName", step}, {"At", now}});
    state["Status"] = std::to_string(status);
    state["DisposeStatus"] = kApplicationStateTexts[status].seeker;
    state["OperatedAt"] = now;
    state["Unread"] = true;
}

}  // namespace sandbox
