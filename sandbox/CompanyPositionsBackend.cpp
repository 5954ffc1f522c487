// The demo backend's side of a company's own positions and of its company information.
//
// The positions are those of positions.json whose "CompanyId" is the caller's id, the same
// records the job search finds, changed in place: what a company posts, changes, closes or
// deletes is what seekers find next. A position answers the company's list under the keys of
// its position record: "Area" as `PostCity`, "JobClass" as `PostType`, the counters, its state
// `PostStatus` ("1" open, "2" closed; a record without one is open), `NewCount` and `DeliveryCount`
// (its applications not yet viewed, and all of them: CompanyResumeBackend.cpp), and
// `CreateDateTime` (when it was published, "yyyy-MM-dd HH:mm:ss"); a position without contact
// data of its own answers its company's telephone and e-mail. Posting or refreshing a position
// publishes it now ("PublishedAt").
//
// Every action belongs to company accounts and to the caller's own positions: another
// company's `ID` (or one that names nothing), a missing required value or a value out of its
// range is refused with status "0" and a message, and changes nothing.
//
//   MemberContacts/GetCompanyInfo         the caller's record of companies.json, the last (only)
//                                         element of `userInfo`
//   MemberContacts/GetJobOffers           JobType, PostStatus: filters (empty: all); PageIndex,
//                                         PageSize (at most 200): the page, newest first. An
//                                         empty page is status "0" with an empty list.
//   MemberContacts/UpdateJobUp            PositionManagementId: published again now
//   MemberContacts/StopOrOpenJobOffers    ID, PostStatus "1" or "2"
//   MemberContacts/DeleteJobOffers        ID
//   MemberContactsV12/AddJobOffers        the posting form's fields (below)
//   MemberContactsV12/UpdateJobOffers     the same and ID
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"

namespace sandbox {
// The caller's position with that id, or nullptr.
nlohmann::json* ownPosition(const Context& context, const std::string& id) {
    nlohmann::json* list = positionList(context.data);
    if (!list || id.empty()) return nullptr;
    for (auto& record : *list) {
        if (record.is_object() && fields::textOrNumber(record, "ID") == id &&
            fields::textOrNumber(record, "CompanyId") == context.account->userId())
            return &record;
    }
    return nullptr;
}

namespace {

constexpr const char* kNoOwnPosition = "职位不存在或已删除";
// The company's list: a size over kMaxPageSize is refused, not cut.
constexpr PagePolicy kJobOffersPaging{.refusesLargerPages = true};

// The posting form's fields: each is sent as the header of its name. The stored position keeps
// "PostCity" as "Area" and "PostType" as "JobClass", as the job search reads them.
constexpr const char* kFormFields[] = {"PostName",       "PostType",    "JobType",          "Hiring",
                                       "Payroll",        "Welfare",     "ExperienceYear",   "AcademicRequirements",
                                       "PostEmail",      "PostPhone",   "JobDescription",   "Requirements",
                                       "PostCity",       "Latitude",    "Longitude"};
// The ones a position cannot do without.
constexpr const char* kRequiredFields[] = {"PostName",       "PostType",       "JobType",      "Hiring",
                                           "Payroll",        "Welfare",        "ExperienceYear", "PostPhone",
                                           "JobDescription", "Requirements",   "PostCity",     "Latitude",
                                           "Longitude"};
constexpr const char* kJobTypes[] = {"全职", "兼职", "实习"};

// A header value back from the request form: "$@$" a line break, "$Q$" a double quote.
std::string plainText(std::string value) {
    for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"$@$", "\n"}, {"$Q$", "\""}}) {
        for (size_t at = value.find(from); at != std::string::npos; at = value.find(from, at + to.size()))
            value.replace(at, from.size(), to);
    }
    return value;
}

std::string stateOf(const nlohmann::json& record) {
    const std::string state = fields::textOrNumber(record, "PostStatus");
    return state.empty() ? "1" : state;
}

// A position as the company's own list receives it.
nlohmann::json offerItem(const Context& context, const nlohmann::json& record) {
    const nlohmann::json* company = companyRecord(context.data, fields::textOrNumber(record, "CompanyId"));
    const auto companyText = [&](const char* key) { return company ? fields::textOrNumber(*company, key) : std::string(); };
    // A position posted without contact data of its own was posted with its company's.
    const auto orCompany = [&](const char* key, const char* companyKey) {
        const std::string own = fields::textOrNumber(record, key);
        return own.empty() ? companyText(companyKey) : own;
    };
    const int64_t published = positionPublishedAt(context.data, record);
    const std::string id = fields::textOrNumber(record, "ID");
    auto reads = context.data.positionReadCounts.find(id);
    const ApplicationCounts counts = applicationCounts(context.data, id);
    return {{"ID", id},
            {"JobType", fields::textOrNumber(record, "JobType")},
            {"PostName", fields::textOrNumber(record, "PostName")},
            {"PostType", fields::textOrNumber(record, "JobClass")},
            {"Hiring", fields::textOrNumber(record, "Hiring")},
            {"Payroll", fields::textOrNumber(record, "Payroll")},
            {"Welfare", fields::textOrNumber(record, "Welfare")},
            {"ExperienceYear", fields::textOrNumber(record, "ExperienceYear")},
            {"PostEmail", orCompany("PostEmail", "Email")},
            {"PostPhone", positionPhone(record, company)},
            {"JobDescription", fields::textOrNumber(record, "JobDescription")},
            {"Requirements", fields::textOrNumber(record, "Requirements")},
            {"PostStatus", stateOf(record)},
            {"AcademicRequirements", fields::textOrNumber(record, "AcademicRequirements")},
            {"CompanyName", companyText("CompanyName")},
            {"CompanyType", companyText("CompanyType")},
            {"CompanySize", companyText("CompanySize")},
            {"CreateDateTime", timeFlagText(published)},
            {"timeFlag", timeFlagText(published)},
            {"DeliveryCount", counts.delivered},
            {"ReadCount", fields::number(record, "ReadCount") +
                              (reads == context.data.positionReadCounts.end() ? 0 : reads->second)},
            {"PostCity", fields::textOrNumber(record, "Area")},
            {"Longitude", fields::textOrNumber(record, "Longitude")},
            {"Latitude", fields::textOrNumber(record, "Latitude")},
            {"NewCount", std::to_string(counts.unread)}};
}

// MemberContacts/GetCompanyInfo
nlohmann::json getCompanyInfo(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以查看公司信息");
    const nlohmann::json* company = companyRecord(context.data, context.account->userId());
    if (!company) return envelope("0", "公司信息不存在");
    nlohmann::json record = *company;
    record.erase("DisplayTag");
    return envelope("1", "", nlohmann::json::array({record}));
}

// MemberContacts/GetJobOffers
nlohmann::json getJobOffers(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以管理职位", nlohmann::json::array());
    const std::string jobType = context.request.valueOr("JobType");
    const std::string state = context.request.valueOr("PostStatus");
    const AskedPage asked(context.request, kJobOffersPaging);
    if (!asked.page) return envelope("0", asked.refusal);

    std::vector<const nlohmann::json*> kept;
    if (const nlohmann::json* list = positionList(context.data)) {
        for (const auto& record : *list) {
            if (!record.is_object() || fields::textOrNumber(record, "CompanyId") != context.account->userId()) continue;
            if (!jobType.empty() && fields::textOrNumber(record, "JobType") != jobType) continue;
            if (!state.empty() && stateOf(record) != state) continue;
            kept.push_back(&record);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const nlohmann::json* a, const nlohmann::json* b) {
        const int64_t at = positionPublishedAt(context.data, *a), bt = positionPublishedAt(context.data, *b);
        return at != bt ? at > bt : fields::textOrNumber(*a, "ID") > fields::textOrNumber(*b, "ID");
    });
    nlohmann::json page = asked.page->cut(kept.size(), [&](std::size_t i) { return offerItem(context, *kept[i]); });
    if (page.empty()) return envelope("0", "暂无职位信息", std::move(page));
    nlohmann::json answer = envelope("1", "", std::move(page));
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// MemberContacts/UpdateJobUp
nlohmann::json updateJobUp(const Context& context) {
    nlohmann::json* record = ownPosition(context, context.request.valueOr("PositionManagementId"));
    if (!record) return envelope("0", kNoOwnPosition);
    (*record)["PublishedAt"] = context.data.clock.now();
    return envelope("1", "刷新成功");
}

// MemberContacts/StopOrOpenJobOffers
nlohmann::json stopOrOpenJobOffers(const Context& context) {
    nlohmann::json* record = ownPosition(context, context.request.valueOr("ID"));
    if (!record) return envelope("0", kNoOwnPosition);
    const std::string state = context.request.valueOr("PostStatus");
    if (state != "1" && state != "2") return envelope("0", "职位状态有误");
    (*record)["PostStatus"] = state;
    return envelope("1", state == "1" ? "已开启招聘" : "已停止招聘");
}

// MemberContacts/DeleteJobOffers
nlohmann::json deleteJobOffers(const Context& context) {
    nlohmann::json* record = ownPosition(context, context.request.valueOr("ID"));
    nlohmann::json* list = positionList(context.data);
    if (!record || !list) return envelope("0", kNoOwnPosition);
    const std::string id = fields::textOrNumber(*record, "ID");
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (&*it == record) {
            list->erase(it);
            break;
        }
    }
    context.data.positionReadCounts.erase(id);
    return envelope("1", "删除成功");
}

// The form's fields checked and written into record; a refusal's envelope, or null.
nlohmann::json writeForm(const Context& context, nlohmann::json& record) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以发布职位");
    for (const char* key : kRequiredFields) {
        if (context.request.valueOr(key).empty()) return envelope("0", "招聘信息未填写完整");
    }
    const auto hiring = wholeNumber(context.request.valueOr("Hiring"));
    if (!hiring || *hiring < 0) return envelope("0", "请输入正确的招聘人数");
    const std::string jobType = context.request.valueOr("JobType");
    if (std::find(std::begin(kJobTypes), std::end(kJobTypes), jobType) == std::end(kJobTypes))
        return envelope("0", "工作性质有误");
    for (const char* key : kFormFields) {
        const std::string value = plainText(context.request.valueOr(key));
        const std::string_view name = key;
        if (name == "PostCity")
            record["Area"] = value;
        else if (name == "PostType")
            record["JobClass"] = value;
        else if (name == "Hiring")
            record["Hiring"] = *hiring;
        else
            record[key] = value;
    }
    return nullptr;
}

// MemberContactsV12/AddJobOffers
nlohmann::json addJobOffers(const Context& context) {
    nlohmann::json* list = positionList(context.data);
    if (!list) return envelope("0", "职位发布失败");
    long next = 0;
    for (const auto& position : *list) next = std::max(next, fields::number(position, "ID"));
    nlohmann::json record = {{"ID", std::to_string(next + 1)}, {"CompanyId", context.account->userId()}};
    if (nlohmann::json refused = writeForm(context, record); !refused.is_null()) return refused;
    record["IsNeedCall"] = false;
    record["DaysAgo"] = 0;
    record["PublishedAt"] = context.data.clock.now();
    record["PostStatus"] = "1";
    record["ReadCount"] = 0;
    list->push_back(std::move(record));
    return envelope("1", "发布成功");
}

// MemberContactsV12/UpdateJobOffers
nlohmann::json updateJobOffers(const Context& context) {
    nlohmann::json* record = ownPosition(context, context.request.valueOr("ID"));
    if (!record) return envelope("0", kNoOwnPosition);
    // Checked on a copy, so that a refusal changes nothing.
    nlohmann::json changed = *record;
    if (nlohmann::json refused = writeForm(context, changed); !refused.is_null()) return refused;
    *record = std::move(changed);
    return envelope("1", "修改成功");
}

constexpr Endpoint kCompanyPositionsEndpoints[] = {
    {"MemberContacts", "GetCompanyInfo", Access::SignedIn, &getCompanyInfo},
    {"MemberContacts", "GetJobOffers", Access::SignedIn, &getJobOffers},
    {"MemberContacts", "UpdateJobUp", Access::SignedIn, &updateJobUp},
    {"MemberContacts", "StopOrOpenJobOffers", Access::SignedIn, &stopOrOpenJobOffers},
    {"MemberContacts", "DeleteJobOffers", Access::SignedIn, &deleteJobOffers},
    {"MemberContactsV12", "AddJobOffers", Access::SignedIn, &addJobOffers},
    {"MemberContactsV12", "UpdateJobOffers", Access::SignedIn, &updateJobOffers},
};

}  // namespace

bool positionOpen(const nlohmann::json& record) {
    return stateOf(record) == "1";
}

nlohmann::json* positionList(DemoData& data) {
    auto file = data.files.find("positions.json");
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find("positions");
    if (list == file->second.end() || !list->is_array()) return nullptr;
    return &*list;
}

nlohmann::json* companyRecord(DemoData& data, const std::string& companyId) {
    auto file = data.files.find("companies.json");
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find("companies");
    if (list == file->second.end() || !list->is_array()) return nullptr;
    for (auto& company : *list) {
        if (company.is_object() && fields::textOrNumber(company, "CompanyId") == companyId) return &company;
    }
    return nullptr;
}

EndpointTable companyPositionsEndpoints() {
    return kCompanyPositionsEndpoints;
}

}  // namespace sandbox
