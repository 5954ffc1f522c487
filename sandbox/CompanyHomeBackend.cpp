// The demo backend's side of a company's home tab.
//
//   HomeContacts/GetCompanyHomeInfo   one record with "paList" (the banner pages), "popList" (the
//                                     popular talents: the whole resume, as companies read it,
//                                     of the seekers resumes.json marks "popular") and "hotList" (the hot ads); the pages
//                                     and ads are home.json's, the same the seeker's home shows,
//                                     whose link types (resume, company, web page) both roles
//                                     open. Company accounts only, the company visitor included.
//   MemberContacts/UpdateAllJobUp     publishes every open position of the caller again now;
//                                     a company without an open position is refused.
#include <nlohmann/json.hpp>

#include <string>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

nlohmann::json popularTalents(const Context& context) {
    nlohmann::json talents = nlohmann::json::array();
    const nlohmann::json* seeds = fileArray(context, "resumes.json", "resumes");
    if (!seeds) return talents;
    for (const auto& seed : *seeds) {
        if (!seed.is_object() || !seed.value("popular", false)) continue;
        const std::string userId = fields::textOrNumber(seed, "UserId");
        auto resume = context.data.resumes.find(userId);
        if (resume == context.data.resumes.end() || fields::text(resume->second.personal, "RealName").empty()) continue;
        nlohmann::json whole = resumeForOthers(context, userId);
        if (whole.is_object()) talents.push_back(std::move(whole));
    }
    return talents;
}

// HomeContacts/GetCompanyHomeInfo
nlohmann::json companyHomeInfo(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看企业首页");
    nlohmann::json home = {{"paList", homeCarouselPages(context)},
                           {"popList", popularTalents(context)},
                           {"hotList", homeHotTiles(context)}};
    return envelope("1", "", nlohmann::json::array({home}));
}

// MemberContacts/UpdateAllJobUp
nlohmann::json updateAllJobUp(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以刷新职位");
    nlohmann::json* list = positionList(context.data);
    long refreshed = 0;
    if (list) {
        for (auto& record : *list) {
            if (!record.is_object() || fields::textOrNumber(record, "CompanyId") != context.account->userId())
                continue;
            if (!positionOpen(record)) continue;
            record["PublishedAt"] = context.data.clock.now();
            ++refreshed;
        }
    }
    if (refreshed == 0) return envelope("0", "您还没有正在招聘的职位");
    return envelope("1", "刷新成功");
}

constexpr Endpoint kCompanyHomeEndpoints[] = {
    {"HomeContacts", "GetCompanyHomeInfo", Access::SignedIn, &companyHomeInfo},
    {"MemberContacts", "UpdateAllJobUp", Access::SignedIn, &updateAllJobUp},
};

}  // namespace

EndpointTable companyHomeEndpoints() {
    return kCompanyHomeEndpoints;
}

}  // namespace sandbox
