// The demo backend's company pages: a company's open positions, the recommended companies and
// following companies.
//
// HomeContacts/GetClientJobOffers   `CompanyId`, `PageIndex`, `PageSize` (at most 200): the
//                                   company's open positions as the lists receive them, newest
//                                   first. A page without positions is refused (status "0").
// HomeContacts/ExcellentEnterpriseMore
//                                   `PageIndex`, `PageSize` (at most 200): every company of
//                                   companies.json in the file's order, as recommended-company
//                                   records (their keys are the app's property names; `jobCount`
//                                   counts the open positions), with
//                                   `Count`, all of them, and `timeFlag`, now. The list does not
//                                   change while the sandbox runs, so `CreateDateTime` (an
//                                   earlier `timeFlag`) shifts nothing. A page past the end is
//                                   refused with `Count` all the same.
// CommunityContacts/AddOrDelAttention
//                                   `AttentionId`, a company of companies.json or a person of
//                                   the demo world (communityUserExists), and `AttentionType`,
//                                   "1" follow or "0" unfollow, for the caller; the one follow
//                                   state is DemoData::followedUsers. The answer's `isAttention`
//                                   is the relation now: "1" not followed, "2" followed, "3"
//                                   following each other.
// The paging headers may be absent (page 1 of 20); an unreadable one is refused.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"

namespace sandbox {
namespace {

constexpr PagePolicy kCompanyPagesPaging{};

using fields::text;

bool companyExists(const Context& context, const std::string& companyId) {
    const nlohmann::json* list = fileArray(context, "companies.json", "companies");
    return list && !companyId.empty() && std::any_of(list->begin(), list->end(), [&](const nlohmann::json& c) {
               return c.is_object() && text(c, "CompanyId") == companyId;
           });
}

// HomeContacts/GetClientJobOffers
nlohmann::json clientJobOffers(const Context& context) {
    const AskedPage asked(context.request, kCompanyPagesPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    const std::string companyId = context.request.value("CompanyId");
    if (!companyExists(context, companyId)) return envelope("0", "企业不存在");
    nlohmann::json items = asked.page->cut(companyPositionItems(context, companyId, Listing::Open));
    if (items.empty()) return envelope("0", "该企业暂无职位");
    return envelope("1", "", std::move(items));
}

// A company as the recommended companies list gives it, openCounts its open positions by company
// (openPositionCounts). Line breaks travel as "$@$".
nlohmann::json recommendedRecord(const Context& context, const nlohmann::json& company, std::size_t index,
                                 const std::map<std::string, std::size_t>& openCounts) {
    const std::string id = text(company, "CompanyId");
    std::string information = text(company, "CompanyInformation");
    for (std::size_t at = information.find('\n'); at != std::string::npos; at = information.find('\n', at + 3))
        information.replace(at, 1, "$@$");
    const int64_t start = context.data.clock.startedAt();
    const auto open = openCounts.find(id);
    return {{"userId", id},
            {"ellPath", text(company, "CompanyUrl")},
            {"companyName", text(company, "CompanyName")},
            {"jobCount", std::to_string(open == openCounts.end() ? 0 : open->second)},
            {"tel", text(company, "Tel")},
            {"email", text(company, "Email")},
            {"website", text(company, "Website")},
            {"address", text(company, "Address")},
            {"companyInformation", information},
            {"Sequence", std::to_string(index + 1)},
            {"StartDateTime", timeFlagText(start - 30 * kDayMillis)},
            {"EndDateTime", timeFlagText(start + 365 * kDayMillis)},
            {"Longitude", text(company, "Longitude")},
            {"Latitude", text(company, "Latitude")}};
}

// HomeContacts/ExcellentEnterpriseMore
nlohmann::json excellentEnterpriseMore(const Context& context) {
    const AskedPage asked(context.request, kCompanyPagesPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    const nlohmann::json* list = fileArray(context, "companies.json", "companies");
    const std::size_t count = list ? list->size() : 0;
    const auto openCounts = openPositionCounts(context);
    nlohmann::json items = asked.page->cut(count, [&](std::size_t i) {
        return (*list)[i].is_object() ? recommendedRecord(context, (*list)[i], i, openCounts)
                                      : nlohmann::json();
    });
    auto answer = items.empty() ? envelope("0", "没有更多数据了") : envelope("1", "", std::move(items));
    asked.page->answerCount(answer, count);
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// CommunityContacts/AddOrDelAttention
nlohmann::json addOrDelAttention(const Context& context) {
    const std::string followedId = context.request.value("AttentionId");
    const std::string type = context.request.value("AttentionType");
    if (!companyExists(context, followedId) && !communityUserExists(context, followedId))
        return envelope("0", "关注的用户不存在");
    const std::string userId = context.account->userId();
    if (type != "1" && type != "0") return envelope("0", "关注类型有误");
    context.data.setFollowing(userId, followedId, type == "1");
    // Friends are those who follow each other: an unfollow ends a friendship.
    if (type == "0") endFriendship(context.data, userId, followedId);
    auto answer = envelope("1", type == "1" ? "关注成功" : "已取消关注");
    // The relation the follow lists show from now on: "1" not followed, "2" followed, "3" each other.
    answer["isAttention"] = type == "0" ? "1" : context.data.follows(followedId, userId) ? "3" : "2";
    return answer;
}

constexpr Endpoint kCompanyPagesEndpoints[] = {
    {"HomeContacts", "GetClientJobOffers", Access::SignedIn, &clientJobOffers},
    {"HomeContacts", "ExcellentEnterpriseMore", Access::SignedIn, &excellentEnterpriseMore},
    {"CommunityContacts", "AddOrDelAttention", Access::SignedIn, &addOrDelAttention},
};

}  // namespace

EndpointTable companyPagesEndpoints() {
    return kCompanyPagesEndpoints;
}

}  // namespace sandbox
