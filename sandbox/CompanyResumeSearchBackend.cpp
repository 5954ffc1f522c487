// The demo backend's resume search for companies and the resumes a company collected.
//
//   SearchCVInformation     a company's search through the seekers' resumes (each empty or absent
//                           header leaves its filter out):
//       PostName            a part of the intended position, of the job type or of the working
//                           years; "热门人才" the popular talents (resumes.json "popular", as the
//                           company home shows them), "一键智搜" the resumes whose intended
//                           position is one the caller's positions are named
//       PostCity            a part of the resume's intended area (one trailing "省"/"市" dropped)
//       RecentlyTime        updated within that many days before the sandbox started
//                           (resumes.json "UpdatedDaysAgo"; a resume without it counts as
//                           updated then)
//       Gender, EducationalBackground, WorkYears, JobType
//                           the same option text as the resume's
//       MonPayroll, DayPayroll, HourPayroll
//                           against the expected salary, as SearchJobOffersMore reads them
//       SearchType, SerachArea
//                           "2" keeps the resumes whose area holds SerachArea; "3" the newest
//                           first (by user id, the later registered first); else by user id
//       OperateType, CreateDateTime, PageIndex, PageSize
//                           pages of at most 200 as SearchJobOffersMore pages
//     with `Count` and `timeFlag`; an empty page is refused with `Count` all the same. Hidden
//     phone numbers stay hidden.
//   MyCollectionCVInfos     the caller's collected resumes, newest first, each with its
//                           `CreateDateTime` (when collected); paged like the search.
//   DelMyCollectionCVInfos  CollectionUserId: takes a resume out of the caller's collection.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

constexpr const char* kPopularTalents = "热门人才";
constexpr const char* kSmartSearch = "一键智搜";

constexpr PagePolicy kResumeListPaging{.anchor = PagePolicy::Anchor::NewOrMore};

struct ListedResume {
    std::string userId;
    int64_t time = 0;
};

// One page of `listed` (already in order) as records, with `Count` and `timeFlag`.
nlohmann::json resumePage(const Context& context, const std::vector<ListedResume>& listed, const Page& page,
                          const char* emptyText, bool withCollectedTime) {
    nlohmann::json items = page.cut(
        listed.size(),
        [&](std::size_t i) {
            nlohmann::json record = resumeForOthers(context, listed[i].userId);
            if (!record.is_object()) return nlohmann::json();
            if (withCollectedTime) record["CreateDateTime"] = timeFlagText(listed[i].time);
            return record;
        },
        [&](std::size_t i) { return listed[i].time; });
    auto answer = items.empty() ? envelope("0", listed.empty() ? emptyText : "没有更多数据了")
                                : envelope("1", "", std::move(items));
    page.answerCount(answer, listed.size());
    answer["timeFlag"] = localTimeText(context.data.clock.now());
    return answer;
}

std::string withoutTrailingRegion(std::string area) {
    for (std::string_view end : {std::string_view("省"), std::string_view("市")}) {
        if (area.size() > end.size() && area.compare(area.size() - end.size(), end.size(), end) == 0) {
            area.erase(area.size() - end.size());
            break;
        }
    }
    return area;
}

// MemberContacts/SearchCVInformation: see the top of this file.
nlohmann::json searchCVInformation(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以搜索简历");
    const BackendRequest& request = context.request;
    const AskedPage asked(request, kResumeListPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    const std::string keyword = request.valueOr("PostName");
    const std::string area = withoutTrailingRegion(request.valueOr("PostCity"));
    const std::string order = request.valueOr("SearchType");
    const std::string nearby = order == "2" ? request.valueOr("SerachArea") : std::string();
    if (order == "2" && nearby.empty()) return envelope("0", "没有获取到你的位置");
    const std::pair<const char*, const char*> sameOptions[] = {
        {"Gender", "Gender"},
        {"EducationalBackground", "EducationalBackground"},
        {"WorkYears", "WorkYears"},
        {"JobType", "JobType"}};
    std::optional<long> withinDays;
    if (const std::string recently = request.valueOr("RecentlyTime"); !recently.empty()) {
        withinDays = wholeNumber(recently);
        if (!withinDays || *withinDays < 0) return envelope("0", "发布时间有误");
    }
    std::set<std::string> wanted;
    std::map<std::string, long> updatedDaysAgo;
    if (const nlohmann::json* seeds = fileArray(context, "resumes.json", "resumes"))
        for (const auto& seed : *seeds) {
            if (!seed.is_object()) continue;
            const std::string userId = fields::textOrNumber(seed, "UserId");
            if (keyword == kPopularTalents && seed.value("popular", false)) wanted.insert(userId);
            updatedDaysAgo[userId] = fields::number(seed, "UpdatedDaysAgo");
        }
    std::set<std::string> ownPositionNames;
    if (keyword == kSmartSearch)
        for (const auto& item : companyPositionItems(context, context.account->userId(), Listing::All))
            ownPositionNames.insert(fields::textOrNumber(item, "PostName"));
    const bool plainKeyword = keyword != kPopularTalents && keyword != kSmartSearch;
    std::vector<ListedResume> listed;
    for (const auto& [userId, resume] : context.data.resumes) {
        const nlohmann::json record = fullResume(context, userId);
        if (!record.is_object()) continue;
        const std::string intended = fields::textOrNumber(record, "Position");
        const std::string type = fields::textOrNumber(record, "JobType");
        if (plainKeyword && !keyword.empty() && intended.find(keyword) == std::string::npos &&
            type.find(keyword) == std::string::npos &&
            fields::textOrNumber(record, "WorkYears").find(keyword) == std::string::npos)
            continue;
        if (keyword == kPopularTalents && !wanted.count(userId)) continue;
        if (keyword == kSmartSearch && !ownPositionNames.count(intended)) continue;
        if (withinDays) {
            const auto updated = updatedDaysAgo.find(userId);
            if (updated != updatedDaysAgo.end() && updated->second > *withinDays) continue;
        }
        const std::string resumeArea = fields::textOrNumber(record, "Area");
        if (!area.empty() && resumeArea.find(area) == std::string::npos) continue;
        // Nearby: the resume's area lies in the searcher's ("广东省-深圳市" in "广东省-深圳市-福田区")
        // or within it.
        if (!nearby.empty() && (resumeArea.empty() || (nearby.find(resumeArea) == std::string::npos &&
                                                       resumeArea.find(nearby) == std::string::npos)))
            continue;
        bool same = true;
        for (const auto& [header, key] : sameOptions) {
            const std::string wanted = request.valueOr(header);
            if (!wanted.empty() && wanted != fields::textOrNumber(record, key)) same = false;
        }
        if (!same) continue;
        const auto paid =
            payrollMatches(fields::textOrNumber(record, "Salary"), request.valueOr("MonPayroll"),
                           request.valueOr("DayPayroll"), request.valueOr("HourPayroll"));
        if (!paid) return envelope("0", "薪资条件有误");
        if (!*paid) continue;
        // When the resume was last updated: a seeded one on its day, at a time of day of its own.
        const auto updated = updatedDaysAgo.find(userId);
        listed.push_back(
            {userId, updated == updatedDaysAgo.end()
                         ? context.data.clock.startedAt()
                         : context.data.clock.dayBeforeStart(updated->second, seededTimeOfDay(userId))});
    }
    if (order == "3")
        std::stable_sort(listed.begin(), listed.end(),
                         [](const ListedResume& a, const ListedResume& b) { return a.userId > b.userId; });
    return resumePage(context, listed, *asked.page, "没有找到此类简历", false);
}

// MemberContacts/MyCollectionCVInfos
nlohmann::json myCollectionCVInfos(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以收藏简历");
    const AskedPage asked(context.request, kResumeListPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    std::vector<ListedResume> listed;
    if (auto found = context.data.collectedResumes.find(context.account->userId());
        found != context.data.collectedResumes.end())
        for (const auto& entry : found->second)
            listed.push_back({entry.userId, entry.collected.at(context.data.clock)});
    // Newest first; the later collected first at the same moment.
    std::reverse(listed.begin(), listed.end());
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ListedResume& a, const ListedResume& b) { return a.time > b.time; });
    return resumePage(context, listed, *asked.page, "您还没有收藏简历", true);
}

// MemberContacts/DelMyCollectionCVInfos
nlohmann::json delMyCollectionCVInfos(const Context& context) {
    if (!isCompany(context)) return envelope("0", "仅企业账号可以收藏简历");
    const std::string userId = context.request.valueOr("CollectionUserId");
    auto& collected = context.data.collectedResumes[context.account->userId()];
    const auto erased = std::erase_if(
        collected, [&](const DemoData::CollectedResume& entry) { return entry.userId == userId; });
    if (erased == 0) return envelope("0", "没有收藏该简历");
    return envelope("1", "删除成功");
}

constexpr Endpoint kCompanyResumeSearchEndpoints[] = {
    {"MemberContacts", "SearchCVInformation", Access::SignedIn, &searchCVInformation},
    {"MemberContacts", "MyCollectionCVInfos", Access::SignedIn, &myCollectionCVInfos},
    {"MemberContacts", "DelMyCollectionCVInfos", Access::SignedIn, &delMyCollectionCVInfos},
};

}  // namespace

EndpointTable companyResumeSearchEndpoints() {
    return kCompanyResumeSearchEndpoints;
}

void seedCollectedResumes(DemoData& data) {
    auto file = data.files.find("applications.json");
    if (file == data.files.end() || !file->second.is_object()) return;
    const auto collected = file->second.find("collected");
    if (collected == file->second.end() || !collected->is_array()) return;
    for (const auto& company : *collected) {
        if (!company.is_object() || !company.contains("items") || !company["items"].is_array()) continue;
        auto& list = data.collectedResumes[fields::textOrNumber(company, "CompanyId")];
        std::vector<DemoData::CollectedResume> seeded;
        for (const auto& item : company["items"]) {
            if (!item.is_object()) continue;
            const std::string userId = fields::textOrNumber(item, "UserId");
            if (!data.resumes.count(userId)) continue;
            seeded.push_back({userId, {0, fields::number(item, "HoursAgo")}});
        }
        // Kept in the order collected, oldest first.
        std::stable_sort(seeded.begin(), seeded.end(), [](const auto& a, const auto& b) {
            return *a.collected.hoursBeforeStart > *b.collected.hoursBeforeStart;
        });
        list.insert(list.begin(), seeded.begin(), seeded.end());
    }
}

}  // namespace sandbox
