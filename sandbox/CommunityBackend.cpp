// The demo backend's community, from community.json:
//   {"people": [{"UserId", "UserName"}],           persons who are not accounts
//    "statuses": [{"ID", "UserId", "LevelId", "LevelName", "HoursAgo", "DynamicType" (tag mask),
//                  "DynamicConyent", "DynamicPic": [photo file names], "Forwarding": status id
//                  (a repost of that status), "likers": [user ids], "reposters": [user ids],
//                  "comments": [{"UserId", "Content", "MinutesAgo"}], "generatedComments": n}]}
// Authors, likers, reposters and commenters are accounts (their login names, portraits
// "Portraits/<id>.png"), companies of companies.json (their names) or persons of "people".
// "{web:<Controller>/<name>}" in a text becomes the web file's address on the server asked.
//
// CommunityContacts/GetSingleDynamic  `dynamicId`, `pageSize` (comments, newest first; 5 when
//                                   absent): the status as the caller sees it (liked, collected,
//                                   followed); a deleted one, or one of a user the caller
//                                   shielded, is refused.
// CommunityContacts/WatchTopDynamic `DynamicId`, `IsWatch` the state before the tap: "False"
//                                   likes, "True" takes the like back.
// CommunityContacts/CollectDynamic, DelCollectDynamic   `DynamicId`, for the caller.
// CommunityContacts/DelMyDynamic    `dynamicId`: only its author deletes a status.
// CommunityContacts/ShieldAttention `ShieldUserId`, `ShieldType` "1" shield or "0" lift.
// VexaroContacts/VexaroChatReport   `groupOrRoomId`, `reportFrom`, `reportInfo`, `beReportedUserId`:
//                                   kept with the reporter.
// GET /home/Share/Dynamic/<user>/<password>/<status>/<source>   the shared status as a page;
//                                   the user and the ids are ciphered, the password is not read.
// GET /community/photos/<file>[@<h>h_<w>w_1e_1c]   a picture of the data folder's "photos",
//                                   scaled to cover w x h and cut to it when asked.
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/BackendCipher.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::number;
using fields::text;
using fields::textOrNumber;

constexpr const char* kStatusSharePrefix = "/home/Share/Dynamic/";
constexpr const char* kCommunityPhotoPrefix = "/community/photos/";
constexpr long kDefaultCommentCount = 5;
constexpr long kMaxScaledSide = 2000;

const nlohmann::json* communityList(const DemoData& data, const char* key) {
    auto file = data.files.find("community.json");
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find(key);
    return list != file->second.end() && list->is_array() ? &*list : nullptr;
}

const nlohmann::json* communityStatusSeed(const DemoData& data, const std::string& id) {
    const nlohmann::json* list = communityList(data, "statuses");
    if (!list || id.empty()) return nullptr;
    for (const auto& status : *list)
        if (status.is_object() && textOrNumber(status, "ID") == id) return &status;
    return nullptr;
}

std::vector<std::string> idList(const nlohmann::json& record, const char* key) {
    std::vector<std::string> ids;
    auto it = record.find(key);
    if (it == record.end() || !it->is_array()) return ids;
    for (const auto& id : *it)
        if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

// Likes come from the data the first time the community is asked anything.
void seedCommunity(DemoData& data) {
    if (data.community.seeded) return;
    data.community.seeded = true;
    if (const nlohmann::json* list = communityList(data, "statuses")) {
        for (const auto& status : *list) {
            if (!status.is_object()) continue;
            auto& likes = data.community.likes[textOrNumber(status, "ID")];
            for (const auto& id : idList(status, "likers")) likes.insert(id);
        }
    }
}

struct CommunityUser {
    std::string name;
    std::string portrait;  // a web file's path, or empty
};

std::optional<CommunityUser> communityUser(const Context& context, const std::string& id) {
    if (id.empty()) return std::nullopt;
    for (const auto& account : context.data.accounts) {
        if (account.userId() != id) continue;
        const std::string portraitPath = "Portraits/" + id + ".png";
        const bool hasPortrait = std::any_of(
            context.data.webFiles.begin(), context.data.webFiles.end(),
            [&](const DemoData::WebFile& file) { return file.controller + "/" + file.name == portraitPath; });
        return CommunityUser{account.record.value("LoginName", id), hasPortrait ? portraitPath : ""};
    }
    if (const nlohmann::json* companies = fileArray(context, "companies.json", "companies")) {
        for (const auto& company : *companies)
            if (company.is_object() && text(company, "CompanyId") == id)
                return CommunityUser{text(company, "CompanyName"), ""};
    }
    if (const nlohmann::json* people = communityList(context.data, "people")) {
        for (const auto& person : *people)
            if (person.is_object() && textOrNumber(person, "UserId") == id)
                return CommunityUser{text(person, "UserName"), ""};
    }
    return std::nullopt;
}

std::string mentionOf(const Context& context, const std::string& id) {
    const auto user = communityUser(context, id);
    return "@" + (user ? user->name : id) + "(" + id + ")";
}

// "{web:Pages/fair.html}" -> the page's address on the server the request came in on.
std::string withWebAddresses(const Context& context, std::string value) {
    static const std::regex marker(R"(\{web:([^}]+)\})");
    std::smatch match;
    std::string out;
    while (std::regex_search(value, match, marker)) {
        out += match.prefix().str() + webAddress(context.request, match[1].str());
        value = match.suffix().str();
    }
    return out + value;
}

std::string communityPhotoAddress(const Context& context, const std::string& file) {
    return "http://" + hostOf(context.request) + kCommunityPhotoPrefix + file;
}

nlohmann::json photoAddresses(const Context& context, const nlohmann::json& seed, const char* key) {
    nlohmann::json addresses = nlohmann::json::array();
    for (const auto& file : idList(seed, key)) addresses.push_back(communityPhotoAddress(context, file));
    return addresses;
}

// The comments of a status, newest first.
std::vector<nlohmann::json> communityComments(const Context& context, const nlohmann::json& seed) {
    std::vector<std::pair<long, nlohmann::json>> comments;  // minutes ago, comment
    long nextId = number(seed, "ID") * 1000;
    if (auto it = seed.find("comments"); it != seed.end() && it->is_array()) {
        for (const auto& comment : *it) {
            if (!comment.is_object()) continue;
            comments.emplace_back(
                number(comment, "MinutesAgo"),
                nlohmann::json{{"UserId", textOrNumber(comment, "UserId")},
                               {"Content", withWebAddresses(context, text(comment, "Content"))}});
        }
    }
    // Generated comments are older than the written ones, one a minute, by the status's likers.
    const long generated = number(seed, "generatedComments");
    const auto commenters = idList(seed, "likers");
    for (long i = 0; i < generated && !commenters.empty(); ++i)
        comments.emplace_back(24 * 60 + i,
                              nlohmann::json{{"UserId", commenters[size_t(i) % commenters.size()]},
                                             {"Content", "第" + std::to_string(generated - i) + "条评论"}});
    std::stable_sort(comments.begin(), comments.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<nlohmann::json> out;
    const int64_t start = context.data.clock.startedAt();
    for (auto& [minutesAgo, comment] : comments) {
        const std::string author = comment["UserId"];
        out.push_back({{"ID", ++nextId},
                       {"Content", mentionOf(context, author) + ":" + comment["Content"].get<std::string>()},
                       {"CreateDateTime", timeFlagText(start - minutesAgo * 60 * 1000)}});
    }
    return out;
}

std::string trueOrFalse(bool value) {
    return value ? "True" : "False";
}

// The status as `viewer` sees it, with at most `commentLimit` comments.
nlohmann::json communityStatusRecord(const Context& context, const nlohmann::json& seed,
                                     const std::string& viewer, long commentLimit) {
    DemoData& data = context.data;
    const std::string id = textOrNumber(seed, "ID");
    const std::string author = textOrNumber(seed, "UserId");
    const auto user = communityUser(context, author);
    const auto& likes = data.community.likes[id];
    const auto reposters = idList(seed, "reposters");
    const auto comments = communityComments(context, seed);

    nlohmann::json likers = nlohmann::json::array();
    for (const auto& liker : likes) likers.push_back(mentionOf(context, liker));
    // The viewer's own like comes first, as the app puts it.
    if (likes.count(viewer)) {
        nlohmann::json ordered = nlohmann::json::array({mentionOf(context, viewer)});
        for (const auto& liker : likers)
            if (liker != ordered[0]) ordered.push_back(liker);
        likers = ordered;
    }
    nlohmann::json reposterList = nlohmann::json::array();
    for (const auto& reposter : reposters) reposterList.push_back(mentionOf(context, reposter));
    nlohmann::json shownComments = nlohmann::json::array();
    for (size_t i = 0; i < comments.size() && long(i) < commentLimit; ++i)
        shownComments.push_back(comments[i]);

    std::string forwardingText, sourceId = id;
    nlohmann::json forwardingPics = nlohmann::json::array();
    if (const nlohmann::json* source = communityStatusSeed(data, textOrNumber(seed, "Forwarding"))) {
        sourceId = textOrNumber(*source, "ID");
        forwardingText = mentionOf(context, textOrNumber(*source, "UserId")) + ":" +
                         withWebAddresses(context, text(*source, "DynamicConyent"));
        forwardingPics = photoAddresses(context, *source, "DynamicPic");
    }
    const auto& collected = data.community.collected[viewer];
    const std::string attention = viewer == author ? "0" : data.follows(viewer, author) ? "2" : "1";
    return {
        {"UserHeadPath", user && !user->portrait.empty() ? webAddress(context.request, user->portrait) : ""},
        {"UserName", user ? user->name : author},
        {"LevelName", text(seed, "LevelName")},
        {"LevelId", textOrNumber(seed, "LevelId")},
        {"CreateDateTime", timeFlagText(data.clock.startedAt() - number(seed, "HoursAgo") * 3600 * 1000)},
        {"DynamicConyent", withWebAddresses(context, text(seed, "DynamicConyent"))},
        {"DynamicPic", photoAddresses(context, seed, "DynamicPic")},
        {"ForwardingDynamicConyent", forwardingText},
        {"ForwardingDynamicPic", forwardingPics},
        {"ForwardingCount", reposters.size()},
        {"TopCount", likes.size()},
        {"IsWatch", trueOrFalse(likes.count(viewer) > 0)},
        {"ReviewCount", comments.size()},
        {"CollectDynamiclist", reposterList},
        {"WatchTopDynamiclist", likers},
        {"TOPReviewList", shownComments},
        {"IsCollect", trueOrFalse(collected.count(id) > 0)},
        {"IsReview", "False"},
        {"IsAttention", attention},
        {"FromMsg", ""},
        {"CollectCount", 0},
        {"SourceDynamicId", sourceId},
        {"MyUserIdlist", ""},
        {"ID", id},
        {"UserId", author},
        {"DynamicType", textOrNumber(seed, "DynamicType")},
        {"FromUserName", ""},
        {"FromUserId", ""},
        {"FromUserHeadPath", ""},
        {"FromUserIdlist", ""}};
}

// The status the request names, when the caller may see it; else the refusal to answer.
const nlohmann::json* visibleStatus(const Context& context, const std::string& id, nlohmann::json& refusal) {
    seedCommunity(context.data);
    const nlohmann::json* seed = communityStatusSeed(context.data, id);
    const auto& shielded = context.data.community.shielded[context.account->userId()];
    if (!seed || context.data.community.deleted.count(id) || shielded.count(textOrNumber(*seed, "UserId"))) {
        refusal = envelope("0", "动态不存在或已删除");
        return nullptr;
    }
    return seed;
}

// CommunityContacts/GetSingleDynamic
nlohmann::json getSingleDynamic(const Context& context) {
    nlohmann::json refusal;
    const nlohmann::json* seed = visibleStatus(context, context.request.valueOr("dynamicId"), refusal);
    if (!seed) return refusal;
    const auto pageSize = wholeNumberOr(context.request.valueOr("pageSize"), kDefaultCommentCount);
    if (!pageSize || *pageSize < 0) return envelope("0", "分页参数有误");
    auto answer = envelope(
        "1", "",
        nlohmann::json::array({communityStatusRecord(context, *seed, context.account->userId(), *pageSize)}));
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// CommunityContacts/WatchTopDynamic
nlohmann::json watchTopDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    if (!visibleStatus(context, id, refusal)) return refusal;
    const std::string before = context.request.valueOr("IsWatch");
    auto& likes = context.data.community.likes[id];
    if (before == "False") {
        likes.insert(context.account->userId());
        return envelope("1", "点赞成功");
    }
    if (before == "True") {
        likes.erase(context.account->userId());
        return envelope("1", "已取消点赞");
    }
    return envelope("0", "点赞参数有误");
}

// CommunityContacts/CollectDynamic
nlohmann::json collectDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    if (!visibleStatus(context, id, refusal)) return refusal;
    context.data.community.collected[context.account->userId()].insert(id);
    return envelope("1", "收藏成功");
}

// CommunityContacts/DelCollectDynamic
nlohmann::json delCollectDynamic(const Context& context) {
    auto& collected = context.data.community.collected[context.account->userId()];
    if (!collected.erase(context.request.valueOr("DynamicId"))) return envelope("0", "您没有收藏这条动态");
    return envelope("1", "已取消收藏");
}

// CommunityContacts/DelMyDynamic
nlohmann::json delMyDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("dynamicId");
    const nlohmann::json* seed = visibleStatus(context, id, refusal);
    if (!seed) return refusal;
    if (textOrNumber(*seed, "UserId") != context.account->userId())
        return envelope("0", "只能删除自己的动态");
    context.data.community.deleted.insert(id);
    return envelope("1", "删除成功");
}

// CommunityContacts/ShieldAttention
nlohmann::json shieldAttention(const Context& context) {
    const std::string shieldedId = context.request.valueOr("ShieldUserId");
    const std::string type = context.request.valueOr("ShieldType");
    if (!communityUserExists(context, shieldedId) || shieldedId == context.account->userId())
        return envelope("0", "屏蔽的用户不存在");
    auto& shielded = context.data.community.shielded[context.account->userId()];
    if (type == "1") {
        shielded.insert(shieldedId);
        return envelope("1", "已屏蔽");
    }
    if (type == "0") {
        shielded.erase(shieldedId);
        return envelope("1", "已取消屏蔽");
    }
    return envelope("0", "屏蔽类型有误");
}

// VexaroContacts/VexaroChatReport
nlohmann::json vexaroChatReport(const Context& context) {
    const std::string subject = context.request.valueOr("groupOrRoomId");
    if (subject.empty()) return envelope("0", "举报对象有误");
    context.data.community.reports.emplace_back(
        context.account->userId(),
        nlohmann::json{{"beReportedUserId", context.request.valueOr("beReportedUserId")},
                       {"reportFrom", context.request.valueOr("reportFrom")},
                       {"groupOrRoomId", subject},
                       {"reportInfo", context.request.valueOr("reportInfo")}});
    return envelope("1", "举报成功");
}

constexpr Endpoint kCommunityEndpoints[] = {
    {"CommunityContacts", "GetSingleDynamic", Access::SignedIn, &getSingleDynamic},
    {"CommunityContacts", "WatchTopDynamic", Access::SignedIn, &watchTopDynamic},
    {"CommunityContacts", "CollectDynamic", Access::SignedIn, &collectDynamic},
    {"CommunityContacts", "DelCollectDynamic", Access::SignedIn, &delCollectDynamic},
    {"CommunityContacts", "DelMyDynamic", Access::SignedIn, &delMyDynamic},
    {"CommunityContacts", "ShieldAttention", Access::SignedIn, &shieldAttention},
    {"VexaroContacts", "VexaroChatReport", Access::SignedIn, &vexaroChatReport},
};

RawAnswer communityNotFound() {
    return RawAnswer{
        404, "<html><body><p>动态不存在或已删除</p></body></html>", "text/html; charset=utf-8", {}};
}

std::vector<std::string> pathSegments(std::string_view rest) {
    std::vector<std::string> segments;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        segments.emplace_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return segments;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The JPEG scaled to cover width x height and cut to it, centred; nullopt when it does not
// decode.
std::optional<std::string> coveringJpeg(const std::string& jpeg, long width, long height) {
    tjhandle decoder = tjInitDecompress();
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    std::vector<unsigned char> pixels;
    bool decoded = false;
    if (tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &w, &h,
                            &subsampling, &colorspace) == 0 &&
        w > 0 && h > 0 && long(w) * h <= 40'000'000) {
        pixels.resize(size_t(w) * h * 3);
        decoded = tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                pixels.data(), w, 0, h, TJPF_RGB, 0) == 0;
    }
    tjDestroy(decoder);
    if (!decoded) return std::nullopt;

    const double scale = std::max(double(width) / w, double(height) / h);
    const double offsetX = (w * scale - width) / 2, offsetY = (h * scale - height) / 2;
    std::vector<unsigned char> out(size_t(width) * height * 3);
    for (long y = 0; y < height; ++y) {
        const int sy = std::clamp(int((y + offsetY + 0.5) / scale), 0, h - 1);
        for (long x = 0; x < width; ++x) {
            const int sx = std::clamp(int((x + offsetX + 0.5) / scale), 0, w - 1);
            std::copy_n(&pixels[(size_t(sy) * w + sx) * 3], 3, &out[(size_t(y) * width + x) * 3]);
        }
    }
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    std::optional<std::string> result;
    if (tjCompress2(encoder, out.data(), int(width), 0, int(height), TJPF_RGB, &encoded, &size, TJSAMP_420,
                    85, 0) == 0)
        result = std::string(reinterpret_cast<char*>(encoded), size);
    tjFree(encoded);
    tjDestroy(encoder);
    return result;
}

RawAnswer communityPhoto(const std::string& dataFolder, const std::string& request) {
    static const std::regex scaled(R"(^([A-Za-z0-9_.-]+)@([0-9]{1,4})h_([0-9]{1,4})w_1e_1c$)");
    static const std::regex plain(R"(^[A-Za-z0-9_.-]+$)");
    std::smatch match;
    std::string file;
    long width = 0, height = 0;
    if (std::regex_match(request, match, scaled)) {
        file = match[1].str();
        height = std::stol(match[2].str());
        width = std::stol(match[3].str());
        if (width < 1 || height < 1 || width > kMaxScaledSide || height > kMaxScaledSide)
            return {404, "", "text/plain"};
    } else if (std::regex_match(request, plain)) {
        file = request;
    } else {
        return {404, "", "text/plain"};
    }
    // The pictures lie one folder deep, by kind; file names are unique across the folders.
    std::error_code error;
    for (const auto& folder :
         std::filesystem::directory_iterator(std::filesystem::path(dataFolder) / "photos", error)) {
        const auto path = folder.path() / file;
        if (!folder.is_directory() || !std::filesystem::is_regular_file(path)) continue;
        auto bytes = readWholeFile(path);
        if (!bytes) break;
        if (width == 0) return {200, *bytes, "image/jpeg"};
        auto scaledBytes = coveringJpeg(*bytes, width, height);
        if (!scaledBytes) break;
        return {200, *scaledBytes, "image/jpeg"};
    }
    return {404, "", "text/plain"};
}

}  // namespace

bool communityUserExists(const Context& context, const std::string& userId) {
    return communityUser(context, userId).has_value();
}

EndpointTable communityEndpoints() {
    return kCommunityEndpoints;
}

void installCommunityPages(BackendServer& server, std::shared_ptr<DemoData> data,
                           const std::string& dataFolder) {
    const BackendCipher cipher(server.cipherKey());
    server.handlePage(kStatusSharePrefix, [data, cipher](const std::string& path) {
        const auto segments =
            pathSegments(std::string_view(path).substr(std::string_view(kStatusSharePrefix).size()));
        // User, password (never read), status, source status.
        if (segments.size() != 4) return communityNotFound();
        const auto userId = cipher.decipher(unescapeSegment(segments[0]));
        const auto statusId = cipher.decipher(unescapeSegment(segments[2]));
        const auto sourceId = cipher.decipher(unescapeSegment(segments[3]));
        if (!userId || !statusId || !sourceId) return communityNotFound();
        std::lock_guard lock(data->mutex);
        seedCommunity(*data);
        const nlohmann::json* seed = communityStatusSeed(*data, *statusId);
        if (!seed || data->community.deleted.count(*statusId)) return communityNotFound();
        BackendRequest none;
        const Context context{*data, none, nullptr};
        const auto author = communityUser(context, textOrNumber(*seed, "UserId"));
        const std::string name = author ? author->name : textOrNumber(*seed, "UserId");
        std::string page =
            "<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(name) + "的动态</title></head><body>";
        page += "<h1>" + escapeHtml(name) + "</h1>";
        page += "<p>" + escapeHtml(text(*seed, "DynamicConyent")) + "</p>";
        page += "</body></html>";
        return RawAnswer{200, page, "text/html; charset=utf-8", {}};
    });
    server.handlePage(kCommunityPhotoPrefix, [dataFolder](const std::string& path) {
        return communityPhoto(dataFolder, path.substr(std::string_view(kCommunityPhotoPrefix).size()));
    });
}

}  // namespace sandbox
