// The demo backend's side of the two personal centres: the signed-in account's record and the
// counts behind the centres' counters and the "me" tab's badge.
//
//   MemberContacts/GetMemberInfo   header type (the account's UserType): the caller's whole
//                                  record as the login answers it (token included, the counts of
//                                  follows, fans and statuses the community's now), the last
//                                  (only) element of `userInfo`
//   HomeContacts/GetProportion     header UserType: the counts, "n/text" for the three
//                                  counters. A company's come from its positions: resumes not
//                                  yet viewed (their NewCount), interview letters sent for
//                                  them, every resume delivered (DeliveryCount); `Companynum`
//                                  tells its open positions. A seeker's come from its
//                                  applications: viewed, interview letters, all.
//
// `MySelfCount`, the badge, is the first counter's number, at least 1 for an account with
// anything to show, so that the demo's badge shows.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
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
    return envelope("1", "获取成功", nlohmann::json::array({memberRecord(context.data, *context.account)}));
}

nlohmann::json companyCounts(const Context& context) {
    const std::string companyId = context.account->userId();
    long pending = 0;
    long delivered = 0;
    long today = 0;
    long open = 0;
    std::set<std::string> own;
    if (const nlohmann::json* list = positionList(context.data)) {
        for (const auto& record : *list) {
            if (!record.is_object() || fields::textOrNumber(record, "CompanyId") != companyId) continue;
            own.insert(fields::textOrNumber(record, "ID"));
            const auto counts = applicationCounts(context.data, fields::textOrNumber(record, "ID"));
            pending += counts.unread;
            delivered += counts.delivered;
            today += counts.today;
            if (positionOpen(record)) ++open;
        }
    }
    long interviews = 0;
    for (const auto& [userId, letters] : context.data.hrLetters)
        for (const auto& letter : letters)
            if (own.count(fields::textOrNumber(letter, "PositionId"))) ++interviews;
    const long badge = own.empty() ? 0 : std::max(pending, 1L);
    return {{"WaitHandle", counter(pending, "待处理")},
            {"Intervie", counter(interviews, "面试邀约")},
            {"ResumeBank", counter(delivered, "简历库")},
            {"MySelfCount", std::to_string(badge)},
            {"Employment", "今日新增简历" + std::to_string(today) + "份"},
            {"Companynum", std::to_string(open) + "个职位招聘中"}};
}

nlohmann::json seekerCounts(const Context& context) {
    const std::string userId = context.account->userId();
    long all = 0;
    long viewed = 0;
    if (auto found = context.data.applicationStates.find(userId); found != context.data.applicationStates.end()) {
        for (const auto& item : found->second) {
            ++all;
            if (fields::textOrNumber(item, "Status") != "1") ++viewed;
        }
    }
    long interviews = 0;
    if (auto found = context.data.hrLetters.find(userId); found != context.data.hrLetters.end())
        interviews = long(found->second.size());
    const long badge = all == 0 ? 0 : std::max(interviews, 1L);
    return {{"WaitHandle", counter(viewed, "被查看")},
            {"Intervie", counter(interviews, "面试邀请")},
            {"ResumeBank", counter(all, "全部")},
            {"MySelfCount", std::to_string(badge)},
            {"Employment", "已投递" + std::to_string(all) + "个职位"},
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

nlohmann::json memberRecord(DemoData& data, const Account& account) {
    nlohmann::json record = account.record;
    const CommunityCounts counts = communityCounts(data, account.userId());
    record["AttentionNum"] = counts.follows;
    record["FansNum"] = counts.fans;
    record["DynamicNum"] = counts.statuses;
    return record;
}

EndpointTable companyCentreEndpoints() {
    return kCompanyCentreEndpoints;
}

}  // namespace sandbox
