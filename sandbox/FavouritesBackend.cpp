// The demo backend's favourite positions and position read counts.
//
// Favourites are the "collected" marks the job search keeps per user (DemoData::
// collectedPositions): collecting from the search or a position page adds one, removing a
// favourite takes it away, and every list shows "IsCollect" from the same marks. At load the demo
// users get the favourites of favourites.json, each stamped that many hours before the demo world
// started.
//
// MyCollectionJobs pages through the caller's favourites, the latest collected first, PageSize
// (at most 200) to a page from PageIndex 1; each item is the position as the lists receive it
// with `ApplyCreateDateTime`, when it was collected ("yyyy-MM-dd HH:mm", local time). A page
// past the end is an accepted, empty list. OperateType and CreateDateTime are read by the
// app's convention but change nothing: favourites are only added at the front, and a list is
// read from its first page on every visit.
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

namespace sandbox {
namespace {

constexpr const char* kNoListedPosition = "职位不存在或已下架";

constexpr PagePolicy kFavouritesPaging{};

// MemberContacts/MyCollectionJobs: see the top of this file.
nlohmann::json myCollectionJobs(const Context& context) {
    const AskedPage asked(context.request, kFavouritesPaging);
    if (!asked.page) return envelope("0", asked.refusal);

    std::vector<DemoData::PositionMark> marks;
    if (auto it = context.data.collectedPositions.find(context.account->userId());
        it != context.data.collectedPositions.end()) {
        marks = it->second;
    }
    // Kept oldest first; the list shows the latest first, and a later mark of the same
    // millisecond before an earlier one.
    std::reverse(marks.begin(), marks.end());
    std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
    std::vector<std::string> ids;
    for (const auto& mark : marks) ids.push_back(mark.positionId);
    const auto items = positionListItems(context, ids);

    // Positions that are gone take no room in the pages.
    std::vector<nlohmann::json> listed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].is_null()) continue;
        nlohmann::json item = items[i];
        item["ApplyCreateDateTime"] = localTimeText(marks[i].time, "%Y-%m-%d %H:%M");
        listed.push_back(std::move(item));
    }
    auto answer = envelope("1", "", asked.page->cut(listed));
    asked.page->answerCount(answer, listed.size());
    return answer;
}

// MemberContacts/DelMyCollectionJobs: `PositionManagementId` is one of the caller's favourites.
nlohmann::json delMyCollectionJobs(const Context& context) {
    const std::string id = context.request.valueOr("PositionManagementId");
    if (id.empty()) return envelope("0", "请选择您要取消收藏的职位");
    auto it = context.data.collectedPositions.find(context.account->userId());
    if (it == context.data.collectedPositions.end()) return envelope("0", "该职位不在您的收藏中");
    auto& marks = it->second;
    const auto before = marks.size();
    std::erase_if(marks, [&](const DemoData::PositionMark& mark) { return mark.positionId == id; });
    if (marks.size() == before) return envelope("0", "该职位不在您的收藏中");
    return envelope("1", "取消收藏成功");
}

// MemberContacts/UpdateJobOffersReadCount: one more opening of the position's page.
nlohmann::json updateJobOffersReadCount(const Context& context) {
    const std::string id = context.request.valueOr("PositionManagementId");
    if (positionListItems(context, {id}).front().is_null()) return envelope("0", kNoListedPosition);
    const long count = ++context.data.positionReadCounts[id];
    nlohmann::json entry = nlohmann::json::object();
    entry["ReadCount"] = count;
    return envelope("1", "", nlohmann::json::array({entry}));
}

constexpr Endpoint kFavouritesEndpoints[] = {
    {"MemberContacts", "MyCollectionJobs", Access::SignedIn, &myCollectionJobs},
    {"MemberContacts", "DelMyCollectionJobs", Access::SignedIn, &delMyCollectionJobs},
    {"MemberContacts", "UpdateJobOffersReadCount", Access::SignedIn, &updateJobOffersReadCount},
};

}  // namespace

EndpointTable favouritesEndpoints() {
    return kFavouritesEndpoints;
}

void seedFavourites(DemoData& data) {
    auto file = data.files.find("favourites.json");
    if (file == data.files.end() || !file->second.is_object()) return;
    auto seeds = file->second.find("favourites");
    if (seeds == file->second.end() || !seeds->is_array()) return;
    const nlohmann::json* positions = nullptr;
    if (auto found = data.files.find("positions.json");
        found != data.files.end() && found->second.is_object() && found->second.contains("positions")) {
        positions = &found->second["positions"];
    }
    if (!positions || !positions->is_array()) return;
    const auto companyOf = [&](const std::string& id) -> std::optional<std::string> {
        for (const auto& position : *positions) {
            if (position.is_object() && position.value("ID", "") == id) return position.value("CompanyId", "");
        }
        return std::nullopt;
    };
    // Oldest first, as the marks are kept.
    std::vector<std::pair<std::string, DemoData::PositionMark>> marks;
    for (const auto& seed : *seeds) {
        if (!seed.is_object() || !seed.contains("HoursAgo") || !seed["HoursAgo"].is_number()) continue;
        const std::string user = seed.value("UserId", "");
        const std::string id = seed.value("PositionId", "");
        const auto company = companyOf(id);
        if (user.empty() || !company) continue;
        const int64_t time = data.clock.hoursBeforeStart(seed["HoursAgo"].get<double>());
        marks.push_back({user, {id, *company, time}});
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.second.time < b.second.time; });
    for (const auto& seeded : marks) {
        auto& list = data.collectedPositions[seeded.first];
        const std::string& id = seeded.second.positionId;
        const bool known =
            std::any_of(list.begin(), list.end(), [&](const auto& kept) { return kept.positionId == id; });
        if (!known) list.push_back(seeded.second);
    }
}

}  // namespace sandbox
