// The demo backend's side of the job seeker's home tab: the carousel, the hot tiles and the
// recommended positions in one answer, and the resume refresh. The career objective behind the
// shortcut searches is the resume's (ResumeBackend.cpp).
//
// The carousel's pages and the tiles are home.json's (images and pages from the web folder);
// the recommended positions are simply the newest open ones of positions.json, as the search's
// order newest first gives them (a company refreshing a position brings it to the front; the demo
// does not match them to the seeker).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr size_t kRecommendedCount = 10;

using fields::text;

// A page's or tile's target as the app opens it: a web page (link type "3") becomes an address here.
std::string target(const Context& context, const nlohmann::json& ad) {
    const std::string path = text(ad, "LinkPath");
    return text(ad, "LinkType") == "3" ? webAddress(context.request, path) : path;
}

}  // namespace

nlohmann::json homeCarouselPages(const Context& context) {
    nlohmann::json pages = nlohmann::json::array();
    const nlohmann::json* records = fileArray(context, "home.json", "pages");
    if (!records) return pages;
    int sequence = 1;
    for (const auto& page : *records) {
        if (!page.is_object()) continue;
        pages.push_back({{"url", target(context, page)},
                         {"publicType", text(page, "LinkType")},
                         {"paPath", webAddress(context.request, text(page, "Path"))},
                         {"Sequence", std::to_string(sequence++)},
                         {"StartDateTime", ""},
                         {"EndDateTime", ""}});
    }
    return pages;
}

nlohmann::json homeHotTiles(const Context& context) {
    nlohmann::json tiles = nlohmann::json::array();
    const nlohmann::json* records = fileArray(context, "home.json", "tiles");
    if (!records) return tiles;
    for (const auto& tile : *records) {
        if (!tile.is_object()) continue;
        tiles.push_back({{"Title", text(tile, "Title")},
                         {"Path", webAddress(context.request, text(tile, "Path"))},
                         {"LinkType", text(tile, "LinkType")},
                         {"LinkPath", target(context, tile)}});
    }
    return tiles;
}

namespace {

// HomeContacts/GetPersonalHomeInfo: one record with "paList", "popList" and "hotList".
nlohmann::json personalHomeInfo(const Context& context) {
    nlohmann::json positions = nlohmann::json::array();
    for (auto& item : newestOpenPositionItems(context, kRecommendedCount))
        positions.push_back(std::move(item));
    nlohmann::json home = {
        {"paList", homeCarouselPages(context)}, {"popList", positions}, {"hotList", homeHotTiles(context)}};
    return envelope("1", "", nlohmann::json::array({home}));
}

// MemberContacts/UpdatePersonalResume: only a seeker whose resume has a name can bring it to the
// front.
nlohmann::json updatePersonalResume(const Context& context) {
    auto resume =
        context.account ? context.data.resumes.find(context.account->userId()) : context.data.resumes.end();
    if (resume == context.data.resumes.end() || text(resume->second.personal, "RealName").empty())
        return envelope("0", "请先完善您的简历");
    return envelope("1", "刷新成功");
}

constexpr Endpoint kSeekerHomeEndpoints[] = {
    {"HomeContacts", "GetPersonalHomeInfo", Access::SignedIn, &personalHomeInfo},
    {"MemberContacts", "UpdatePersonalResume", Access::SignedIn, &updatePersonalResume},
};

}  // namespace

EndpointTable seekerHomeEndpoints() {
    return kSeekerHomeEndpoints;
}

}  // namespace sandbox
