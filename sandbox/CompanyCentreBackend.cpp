// The demo backend's side of the two personal centres: the signed-in account's record and the
// counts behind the centres' counters and the "me" tab's badge.
//
//   MemberContacts/GetMemberInfo   header type (the account's UserType): the caller's whole
//                                  record as the login answers it (token included, the counts of
//                                  follows, fans and statuses the community's now, a seeker's
//                                  completeness and note of the resume as it is now), the last
//                                  (only) element of `userInfo`
//   HomeContacts/GetProportion     header UserType: the counts, "n/text" for the three
//                                  counters, each the rows of the list it opens. A company's:
//                                  pending resumes (待处理, states 1-3), arranged interviews,
//                                  every resume received (简历库), and those delivered today;
//                                  `Companynum` tells its open positions. A seeker's: the rows
//                                  of its resume-state lists, viewed, interviews, all.
//
// `MySelfCount`, the badge, is the first counter's number, at least 1 for an account with
// anything to show, so that the demo's badge shows.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/CommunityWorld.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

std::string counter(long number, const char* text) {
    return std::to_string(number) + "/" + text;
}

// MemberContacts/GetMemberInfo
nlohmann::json memberInfo(const Context& context) {
    if (!context.request.has("type")) return envelope("0", "缺少参数type");
    return envelope("1", "获取成功", nlohmann::json::array({memberRecord(context, *context.account)}));
}

// Each counter counts what the list it opens shows.
nlohmann::json companyCounts(const Context& context) {
    long open = 0;
    bool positions = false;
    if (const nlohmann::json* list = positionList(context.data)) {
        for (const auto& record : *list) {
            if (!record.is_object() || fields::textOrNumber(record, "CompanyId") != context.account->userId())
                continue;
            positions = true;
            if (positionOpen(record)) ++open;
        }
    }
    const CompanyResumeCounts counts = companyResumeCounts(context);
    const long badge = positions ? std::max(counts.pending, 1L) : 0;
    return {{"WaitHandle", counter(counts.pending, "待处理")},
            {"Intervie", counter(counts.interviews, "面试邀约")},
            {"ResumeBank", counter(counts.all, "简历库")},
            {"MySelfCount", std::to_string(badge)},
            {"Employment", "今日新增简历" + std::to_string(counts.deliveredToday) + "份"},
            {"Companynum", std::to_string(open) + "个职位招聘中"}};
}

nlohmann::json seekerCounts(const Context& context) {
    const ResumeStateCounts counts = resumeStateCounts(context);
    const long badge = counts.all == 0 ? 0 : std::max(counts.interviews, 1L);
    return {{"WaitHandle", counter(counts.viewed, "被查看")},
            {"Intervie", counter(counts.interviews, "面试邀请")},
            {"ResumeBank", counter(counts.all, "全部")},
            {"MySelfCount", std::to_string(badge)},
            {"Employment", "已投递" + std::to_string(counts.all) + "个职位"},
            {"Companynum", ""}};
}

// HomeContacts/GetProportion
nlohmann::json proportion(const Context& context) {
    if (!context.request.has("UserType")) return envelope("0", "缺少参数UserType");
    const bool company = context.account->record.value("UserType", "0") != "0";
    return envelope("1", "获取成功",
                    nlohmann::json::array({company ? companyCounts(context) : seekerCounts(context)}));
}

constexpr Endpoint kCompanyCentreEndpoints[] = {
    {"MemberContacts", "GetMemberInfo", Access::SignedIn, &memberInfo},
    {"HomeContacts", "GetProportion", Access::SignedIn, &proportion},
};

}  // namespace

nlohmann::json memberRecord(const Context& context, const Account& account) {
    nlohmann::json record = account.record;
    record["HeadPortraitPath"] = portraitAddress(context, account.userId());
    const CommunityCounts counts = communityCounts(context.data, account.userId());
    record["AttentionNum"] = counts.follows;
    record["FansNum"] = counts.fans;
    record["DynamicNum"] = counts.statuses;
    // A seeker's note says what the resume lacks as it is now, not as it once was.
    if (auto completeness = resumeCompleteness(context, account.userId())) {
        record["proportion"] = std::to_string(completeness->percent);
        record["showInfo"] = completenessNote(*completeness);
    }
    return record;
}

EndpointTable companyCentreEndpoints() {
    return kCompanyCentreEndpoints;
}

}  // namespace sandbox
