// The demo backend's community, from community.json:
//   {"people": [{"UserId", "UserName", "Gender", "Signature", "LevelName"}] (persons who are not
//               accounts),
//    "statuses": [{"ID", "UserId", "LevelId", "LevelName", "HoursAgo" (a fraction too),
//                  "DynamicType" (tag mask), "DynamicConyent", "DynamicPic": [photo file names],
//                  "Forwarding": status id (a repost of that status), "likers": [user ids],
//                  "reposters": [user ids], "comments": [{"UserId", "Content", "MinutesAgo"}],
//                  "generatedComments": n, "commentTexts": [texts]}]}
// A status with "generatedComments" has that many more comments, older than its written ones and
// after its posting, spread evenly between the two: the persons among its likers in turn say its
// "commentTexts" in turn.
// Authors, likers, reposters and commenters are accounts (their login names), companies of
// companies.json (their names) or persons of "people", with the portraits portraitAddress gives.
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
// CommunityContacts/GetAllDynamic   `DynamicTagId` (statuses with any of its bits; 0 all),
//                                   `OperateType` "new" (everything after `CreateDateTime`) or
//                                   "more" (page `PageIndex` of `PageSize` at or before it, all when
//                                   empty), newest first, with `timeFlag` now; an empty page is
//                                   refused. GetMyCollectDynamic pages the caller's collected ones
//                                   the same way; GetMyDynamic those of `ToUserId` with lower-camel
//                                   keys and the page header (counts, follow and shield state).
// CommunityContacts/GetMessageCount `lastOperateTime`: the mentions, comments and likes of the
//                                   message lists (CommunityMessagesBackend.cpp) and statuses of
//                                   others since then.
// CommunityContacts/GetTagList, GetMyTagList, EditMyTag   "tags" (a bit per tag, forced ones
//                                   always shown); the user keeps the mask of the tags not chosen,
//                                   community.json's "hiddenTags" until saved.
// CommunityContacts/ReviewDynamic, ReplyDynamic   a comment (`GainedKnowledge`) or a reply to the
//                                   comment `ReviewId` (`ReplyContent`); the new comment answers.
// CommunityContacts/AddDynamicV2, ForwardingDynamic   a new status (its JPEG parts kept and served
//                                   with the data's photos) or a repost, leading its tags' feeds.
// CommunityContacts/GetMyFriendsUserInfo `userType` "0" persons, "1" companies among "friends"
//                                   and the users the caller follows.
// GET /home/Share/Dynamic/<user>/<password>/<status>/<source>   the shared status as a page;
//                                   the user and the ids are ciphered, the password is not read.
// GET /community/photos/<file>[@<h>h_<w>w_1e_1c]   a picture of the data folder's "photos",
//                                   scaled to cover w x h and cut to it when asked.
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sandbox/BackendCipher.h"
#include "sandbox/CommunityWorld.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::number;
using fields::text;
using fields::textOrNumber;

// The share route and its stripping share this constant. It ends in a slash, so what is left of a
// path after the prefix begins directly with the first segment.
constexpr const char* kStatusSharePrefix = "/home/Share/Dynamic/";
// Used both to build photo addresses in communityPhotoAddress and to register the route that
// serves them, so the two stay in step when it changes.
constexpr const char* kCommunityPhotoPrefix = "/community/photos/";
// The comments sent with each status in the lists, and the fallback for GetSingleDynamic when the
// request gives no `pageSize`.
constexpr long kDefaultCommentCount = 5;
// Bounds both sides of a scaled photo, and with them the output buffer of coveringJpeg: at most
// 2000 x 2000 pixels of 3 bytes, 12 MB.
constexpr long kMaxScaledSide = 2000;

// Returns a pointer into data.files, not a copy. A missing file, a missing key and a value that is
// not an array all give nullptr, which the callers here treat as an empty list.
const nlohmann::json* communityList(const DemoData& data, const char* key) {
    auto file = data.files.find("community.json");
    if (file == data.files.end() || !file->second.is_object()) return nullptr;
    auto list = file->second.find(key);
    return list != file->second.end() && list->is_array() ? &*list : nullptr;
}

// Finds a status by id whatever its state: deleted and shielded ones are returned too, so a caller
// that shows the result has to test those itself, as visibleStatus does. The pointer refers to the
// stored record.
const nlohmann::json* communityStatusSeed(const DemoData& data, const std::string& id) {
    if (id.empty()) return nullptr;
    // Statuses posted here are searched before the file's, so on equal ids the posted one would
    // win.
    for (const auto& status : data.community.posted)
        if (textOrNumber(status, "ID") == id) return &status;
    const nlohmann::json* list = communityList(data, "statuses");
    if (!list) return nullptr;
    for (const auto& status : *list)
        if (status.is_object() && textOrNumber(status, "ID") == id) return &status;
    return nullptr;
}

// When the status was posted: "CreatedAt" for the ones posted here, else "HoursAgo" before the
// demo world started.
int64_t communityStatusTime(const DemoData& data, const nlohmann::json& seed) {
    // A "CreatedAt" that is not an integer is ignored and the time falls back to "HoursAgo". The
    // value is in milliseconds, as postStatus writes it from the demo clock.
    if (auto it = seed.find("CreatedAt"); it != seed.end() && it->is_number_integer())
        return it->get<int64_t>();
    return data.clock.hoursBeforeStart(fields::decimal(seed, "HoursAgo"));
}

// Entries that are not strings are dropped without notice, so an id written as a bare number in
// the file is not seen. A missing key or one that is not an array gives an empty list.
std::vector<std::string> textList(const nlohmann::json& record, const char* key) {
    std::vector<std::string> ids;
    auto it = record.find(key);
    if (it == record.end() || !it->is_array()) return ids;
    for (const auto& id : *it)
        if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

// Likes and collections come from the data the first time the community is asked anything.
void seedCommunity(DemoData& data) {
    // The flag makes this run once per DemoData. A second run would put back likes and collections
    // that users have since taken away, because the file's lists are not changed by those actions.
    if (data.community.seeded) return;
    data.community.seeded = true;
    if (const nlohmann::json* list = communityList(data, "statuses")) {
        for (const auto& status : *list) {
            if (!status.is_object()) continue;
            // The file's "likers" are only the starting set. From here on `likes` says who likes a
            // status, while the file's list still serves communityLikesOf for working out when a
            // seeded like was given.
            auto& likes = data.community.likes[textOrNumber(status, "ID")];
            for (const auto& id : textList(status, "likers")) likes.insert(id);
        }
    }
    auto file = data.files.find("community.json");
    if (file == data.files.end() || !file->second.is_object()) return;
    // "collections" maps a user id to an array of status ids. A user whose value is not an array
    // contributes nothing, since textList returns an empty list for it.
    if (auto seeded = file->second.find("collections"); seeded != file->second.end() && seeded->is_object())
        for (const auto& [userId, ids] : seeded->items())
            for (const auto& id : textList(*seeded, userId.c_str()))
                data.community.collected[userId].insert(id);
}

}  // namespace

// Resolves an id by trying accounts, then companies.json, then "people", then the messaging
// contacts, and the first hit wins. An id present in several of them therefore shows its account's
// name. An empty or unknown id gives nullopt, which is also how communityUserExists decides.
std::optional<CommunityUser> communityUser(const Context& context, const std::string& id) {
    if (id.empty()) return std::nullopt;
    const std::string portrait = portraitAddress(context, id);
    // A person's gender is the resume's where there is one: the one record the person edits.
    auto genderOf = [&](const nlohmann::json* record) {
        // A resume with an empty "Gender" does not count as an answer; the lookup then falls
        // through to the record passed in, or to an empty string when there is none.
        if (auto resume = context.data.resumes.find(id); resume != context.data.resumes.end())
            if (std::string stated = textOrNumber(resume->second.personal, "Gender"); !stated.empty())
                return stated;
        return record ? textOrNumber(*record, "Gender") : std::string();
    };
    for (const auto& account : context.data.accounts) {
        if (account.userId() != id) continue;
        // An account without "UserType" counts as a person. Companies get an empty gender, and
        // genderOf is not asked for them.
        const bool company = account.record.value("UserType", "0") != "0";
        return CommunityUser{account.record.value("LoginName", id), portrait,
                             account.record.value("Signature", ""), account.record.value("LevelName", ""),
                             company ? "" : genderOf(nullptr)};
    }
    if (const nlohmann::json* companies = fileArray(context, "companies.json", "companies")) {
        for (const auto& company : *companies)
            if (company.is_object() && text(company, "CompanyId") == id)
                return CommunityUser{text(company, "CompanyName"), portrait, "", "", ""};
    }
    if (const nlohmann::json* people = communityList(context.data, "people")) {
        for (const auto& person : *people)
            if (person.is_object() && textOrNumber(person, "UserId") == id)
                return CommunityUser{text(person, "UserName"), portrait, text(person, "Signature"),
                                     text(person, "LevelName"), genderOf(&person)};
    }
    // The messaging contacts' users, who may be followed from their details page.
    if (const nlohmann::json* profile = contactsProfile(context.data, id))
        return CommunityUser{text(*profile, "UserName"), portrait, text(*profile, "Signature"), "",
                             genderOf(profile)};
    return std::nullopt;
}

namespace {

// Builds "@name(id)", for example "@Fair Team(42)". An id that no source knows is used as its own
// name, "@77(77)", so a list entry is never blank. replyDynamic relies on this form followed by a
// colon at the start of a comment's text.
std::string mentionOf(const Context& context, const std::string& id) {
    const auto user = communityUser(context, id);
    return "@" + (user ? user->name : id) + "(" + id + ")";
}

// "{web:Pages/fair.html}" -> the page's address on the server the request came in on.
std::string withWebAddresses(const Context& context, std::string value) {
    // Static because compiling a std::regex is costly and this runs for the text of each status
    // and data comment.
    static const std::regex marker(R"(\{web:([^}]+)\})");
    std::smatch match;
    std::string out;
    while (std::regex_search(value, match, marker)) {
        out += match.prefix().str() + webAddress(context.request, match[1].str());
        // suffix().str() makes its own string before the assignment replaces `value`, which
        // matters because the match refers into the old `value`. Dropping the consumed part also
        // means that an inserted address is not searched again for markers.
        value = match.suffix().str();
    }
    return out + value;
}

// The host is the one the request came in on, so a device that reached the server under some
// address gets pictures under that same address.
std::string communityPhotoAddress(const Context& context, const std::string& file) {
    return "http://" + hostOf(context.request) + kCommunityPhotoPrefix + file;
}

// Always returns an array, empty when the status has no pictures, so the field keeps its type in
// the answer.
nlohmann::json photoAddresses(const Context& context, const nlohmann::json& seed, const char* key) {
    nlohmann::json addresses = nlohmann::json::array();
    for (const auto& file : textList(seed, key)) addresses.push_back(communityPhotoAddress(context, file));
    return addresses;
}

// A comment as the lists receive it.
nlohmann::json communityCommentRecord(const Context& context, long id, const std::string& author,
                                      const std::string& content, int64_t time) {
    // "Content" starts with the writer's mention and a colon. replyDynamic cuts at that colon to
    // learn whom a reply addresses, so the two formats must change together.
    return {{"ID", id},
            {"Content", mentionOf(context, author) + ":" + content},
            // The lists show it in a column a few characters wide.
            {"CreateDateTime", shortTimeText(time, context.data.clock.now())}};
}

// A comment as the lists receive it, and when it was written, by whom, what (after the
// writer's mention) and the comment it answers (0: none).
struct CommunityComment {
    // `record` is what the lists send, while the other fields carry the same comment in raw form:
    // `content` lacks the mention and `time` is in milliseconds.
    nlohmann::json record;
    int64_t time;
    std::string userId;
    std::string content;
    long answers = 0;
};

// The comments of a status, newest first: those written here, then the data's. A data comment's
// "Answers" is the index, in the status's "comments", of the comment it answers.
std::vector<CommunityComment> communityComments(const Context& context, const nlohmann::json& seed) {
    // An intermediate form for the data's comments, written and generated alike, so that both can
    // be sorted by age before ids are given out.
    struct Seeded {
        double minutesAgo;
        std::string userId;
        std::string content;
        long index;    // in "comments"; -1 for a generated one
        long answers;  // index answered, or -1
    };
    std::vector<Seeded> comments;
    // Ids of data comments follow from the status id and the sorted place: status 12 gives 12001
    // to its newest data comment, 12002 to the next. They are worked out anew on each call and
    // stay the same as long as the data does, which lets a later ReplyDynamic name one of them.
    // Ranges of neighbouring statuses stay apart for fewer than 1000 data comments.
    long nextId = number(seed, "ID") * 1000;
    double oldestWritten = 0;
    if (auto it = seed.find("comments"); it != seed.end() && it->is_array()) {
        long index = 0;
        for (const auto& comment : *it) {
            // The index advances even for an entry that is skipped just below, so it remains the
            // position in the file's array, which is what "Answers" refers to.
            const long at = index++;
            if (!comment.is_object()) continue;
            const long answers = comment.contains("Answers") ? number(comment, "Answers") : -1;
            const double minutesAgo = fields::decimal(comment, "MinutesAgo");
            // Remembers the age of the oldest written comment; the generated ones are placed
            // between it and the posting. With no written comments it stays 0, the start of the
            // demo world.
            oldestWritten = std::max(oldestWritten, minutesAgo);
            comments.push_back({minutesAgo, textOrNumber(comment, "UserId"),
                                withWebAddresses(context, text(comment, "Content")), at, answers});
        }
    }
    const long generated = number(seed, "generatedComments");
    // A company likes a status now and then; the many comments are people's.
    std::vector<std::string> commenters;
    // A user that isCompanyId does not know counts as a person here. If the likers are all
    // companies, or "commentTexts" is empty, no comments are generated, which also keeps the
    // modulo below from dividing by zero.
    for (const auto& liker : textList(seed, "likers"))
        if (!isCompanyId(context, liker)) commenters.push_back(liker);
    const auto texts = textList(seed, "commentTexts");
    const double postedMinutesAgo = fields::decimal(seed, "HoursAgo") * 60;
    // The ages split the gap into generated + 1 equal parts, so neither end is hit. With a status
    // posted 10 hours ago (600 minutes), the oldest written comment 100 minutes old and four to
    // generate, the shares 0.2, 0.4, 0.6 and 0.8 give 200, 300, 400 and 500 minutes.
    for (long i = 0; i < generated && !commenters.empty() && !texts.empty(); ++i) {
        const double share = double(i + 1) / double(generated + 1);
        comments.push_back({oldestWritten + (postedMinutesAgo - oldestWritten) * share,
                            commenters[size_t(i) % commenters.size()], texts[size_t(i) % texts.size()], -1,
                            -1});
    }
    // Fewer minutes ago means newer, so ascending order is newest first. The sort is stable:
    // comments of equal age keep the file's order, and the ids derived from the order do not vary
    // between calls.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const auto& a, const auto& b) { return a.minutesAgo < b.minutesAgo; });
    std::vector<CommunityComment> out;
    // Comments written here are stored oldest first by addComment, hence the reverse walk. They
    // can go ahead of the data's without comparing times, because hoursBeforeStart does not give a
    // time after the start of the demo world.
    if (auto added = context.data.community.comments.find(textOrNumber(seed, "ID"));
        added != context.data.community.comments.end()) {
        for (auto it = added->second.rbegin(); it != added->second.rend(); ++it)
            out.push_back({communityCommentRecord(context, it->id, it->userId, it->content, it->time), it->time,
                           it->userId, it->content, it->answers});
    }
    // Maps a written comment's place in the file to the id it receives after sorting. Generated
    // comments carry index -1 and are left out, so nothing can answer them by index.
    std::map<long, long> idOfIndex;
    for (const auto& comment : comments) {
        // hoursBeforeStart takes hours, hence the division: 90 minutes ago becomes 1.5.
        const int64_t time = context.data.clock.hoursBeforeStart(comment.minutesAgo / 60);
        const long id = ++nextId;
        if (comment.index >= 0) idOfIndex[comment.index] = id;
        out.push_back({communityCommentRecord(context, id, comment.userId, comment.content, time), time,
                       comment.userId, comment.content, comment.answers});
    }
    // The data names what a comment answers by its place: now that every comment has its id.
    const size_t written = out.size() - comments.size();
    // Starts behind the comments written here, whose `answers` already hold ids and must not be
    // looked up as indexes. For the data's comments an index that names no written comment, -1
    // included, becomes 0. A second pass is needed because a comment may answer an older one,
    // which gets its id later in the loop above.
    for (size_t i = written; i < out.size(); ++i) {
        auto found = idOfIndex.find(out[i].answers);
        out[i].answers = found != idOfIndex.end() ? found->second : 0;
    }
    return out;
}

// The app receives these flags as the words "True" and "False", not as JSON booleans;
// WatchTopDynamic takes the same words back in `IsWatch`.
std::string trueOrFalse(bool value) {
    return value ? "True" : "False";
}

// The status as `viewer` sees it, with at most `commentLimit` comments.
nlohmann::json communityStatusRecord(const Context& context, const nlohmann::json& seed,
                                     const std::string& viewer, long commentLimit) {
    // Assembles the record from three sources: the seed (text, pictures, tags), the community
    // state (likes, collections, later reposts) and the user lookup. Expects seedCommunity to have
    // run, which visibleStatus and visibleStatuses see to; otherwise the likes would lack the
    // data's.
    DemoData& data = context.data;
    const std::string id = textOrNumber(seed, "ID");
    const std::string author = textOrNumber(seed, "UserId");
    const auto user = communityUser(context, author);
    const auto& likes = data.community.likes[id];
    // The data's reposters come first, then those who reposted here in order. A user who reposts
    // twice is listed and counted twice.
    auto reposters = textList(seed, "reposters");
    if (auto added = data.community.reposters.find(id); added != data.community.reposters.end())
        reposters.insert(reposters.end(), added->second.begin(), added->second.end());
    const auto comments = communityComments(context, seed);

    nlohmann::json likers = nlohmann::json::array();
    for (const auto& liker : likes) likers.push_back(mentionOf(context, liker));
    // The viewer's own like comes first, as the app puts it.
    if (likes.count(viewer)) {
        // Rebuilds the list with the viewer's mention in front and skips it where it stood before.
        // The comparison works on the finished mention text, which contains the id, so two users
        // with the same name are not confused.
        nlohmann::json ordered = nlohmann::json::array({mentionOf(context, viewer)});
        for (const auto& liker : likers)
            if (liker != ordered[0]) ordered.push_back(liker);
        likers = ordered;
    }
    nlohmann::json reposterList = nlohmann::json::array();
    for (const auto& reposter : reposters) reposterList.push_back(mentionOf(context, reposter));
    nlohmann::json shownComments = nlohmann::json::array();
    // Only the list is cut to the limit; "ReviewCount" below still reports the full number of
    // comments.
    for (size_t i = 0; i < comments.size() && long(i) < commentLimit; ++i)
        shownComments.push_back(comments[i].record);

    // For a status that is not a repost, or whose source id is not found, the forwarding fields
    // stay empty and "SourceDynamicId" is the status's own id.
    std::string forwardingText, sourceId = id;
    nlohmann::json forwardingPics = nlohmann::json::array();
    if (const nlohmann::json* source = communityStatusSeed(data, textOrNumber(seed, "Forwarding"))) {
        sourceId = textOrNumber(*source, "ID");
        forwardingText = mentionOf(context, textOrNumber(*source, "UserId")) + ":" +
                         withWebAddresses(context, text(*source, "DynamicConyent"));
        forwardingPics = photoAddresses(context, *source, "DynamicPic");
    }
    const auto& collected = data.community.collected[viewer];
    // The relation to the author as a code: "0" the viewer's own status, "2" an author the viewer
    // follows, "1" one the viewer does not follow. getMyDynamic sends the same codes.
    const std::string attention = viewer == author ? "0" : data.follows(viewer, author) ? "2" : "1";
    return {{"UserHeadPath", user ? user->portrait : ""},
            {"UserName", user ? user->name : author},
            {"LevelName", text(seed, "LevelName")},
            {"LevelId", textOrNumber(seed, "LevelId")},
            {"CreateDateTime", timeFlagText(communityStatusTime(data, seed))},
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
            {"FromMsg", text(seed, "FromMsg")},
            {"CollectCount", 0},
            {"SourceDynamicId", sourceId},
            {"MyUserIdlist", ""},
            {"ID", id},
            {"UserId", author},
            {"DynamicType", textOrNumber(seed, "DynamicType")},
            {"FromUserName", ""},
            {"FromUserId", ""},
            {"FromUserHeadPath", ""},
            {"FromUserIdlist", text(seed, "FromUserIdlist")}};
}

// The status the request names, when the caller may see it; else the refusal to answer.
const nlohmann::json* visibleStatus(const Context& context, const std::string& id, nlohmann::json& refusal) {
    // Seeding first lets the handlers that call this go straight to likes and collections. The
    // check reads context.account, so it needs a signed-in caller.
    seedCommunity(context.data);
    const nlohmann::json* seed = communityStatusSeed(context.data, id);
    const auto& shielded = context.data.community.shielded[context.account->userId()];
    // Unknown, deleted and shielded statuses share one refusal, so the caller cannot tell them
    // apart. `refusal` is only filled when nullptr is returned.
    if (!seed || context.data.community.deleted.count(id) || shielded.count(textOrNumber(*seed, "UserId"))) {
        refusal = envelope("0", "动态不存在或已删除");
        return nullptr;
    }
    return seed;
}

// CommunityContacts/GetSingleDynamic
nlohmann::json getSingleDynamic(const Context& context) {
    nlohmann::json refusal;
    // The refusal is handed back through the third argument; the returned pointer refers to the
    // stored status and is not owned here.
    const nlohmann::json* seed = visibleStatus(context, context.request.valueOr("dynamicId"), refusal);
    if (!seed) return refusal;
    const auto pageSize = wholeNumberOr(context.request.valueOr("pageSize"), kDefaultCommentCount);
    // Zero is accepted and answers the status without comments, its "ReviewCount" unchanged.
    if (!pageSize || *pageSize < 0) return envelope("0", "分页参数有误");
    // The answer's data is an array holding the one status, the shape the list requests use too.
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
    // `IsWatch` is the state before the tap, so "False" adds the like. A value other than these
    // two words is refused without changing anything.
    const std::string before = context.request.valueOr("IsWatch");
    auto& likes = context.data.community.likes[id];
    if (before == "False") {
        likes.insert(context.account->userId());
        // The time kept here takes precedence in communityLikesOf over one worked out from the
        // data, so a seeded liker who takes the like back and gives it again shows the time of the
        // new tap.
        context.data.community.likedAt[id][context.account->userId()] = context.data.clock.now();
        return envelope("1", "点赞成功");
    }
    if (before == "True") {
        likes.erase(context.account->userId());
        // Removed together with the like so that `likedAt` holds no time for a like that no longer
        // exists.
        context.data.community.likedAt[id].erase(context.account->userId());
        return envelope("1", "已取消点赞");
    }
    return envelope("0", "点赞参数有误");
}

// CommunityContacts/CollectDynamic
nlohmann::json collectDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    if (!visibleStatus(context, id, refusal)) return refusal;
    // Collecting is stored per user, not per status, so "CollectCount" in the status record does
    // not reflect it.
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
    // Runs after visibleStatus, so `seed` is known to exist. Someone else's status is refused with
    // its own message, not with the one for a missing status.
    if (textOrNumber(*seed, "UserId") != context.account->userId())
        return envelope("0", "只能删除自己的动态");
    // The record itself stays in place and only its id is marked. Each reader that should not show
    // deleted statuses tests this set: visibleStatus, visibleStatuses, communityCounts and the
    // shared page. A new reader has to do the same.
    context.data.community.deleted.insert(id);
    return envelope("1", "删除成功");
}

// CommunityContacts/ShieldAttention
nlohmann::json shieldAttention(const Context& context) {
    const std::string shieldedId = context.request.valueOr("ShieldUserId");
    const std::string type = context.request.valueOr("ShieldType");
    // Shielding oneself is refused like an unknown user; it would hide the caller's own statuses
    // from every list that goes through visibleStatuses.
    if (!communityUserExists(context, shieldedId) || shieldedId == context.account->userId())
        return envelope("0", "屏蔽的用户不存在");
    auto& shielded = context.data.community.shielded[context.account->userId()];
    auto& shieldedAt = context.data.community.shieldedAt[context.account->userId()];
    if (type == "1") {
        // The time is written only when the user was not shielded yet, so shielding the same user
        // again keeps the first moment.
        if (shielded.insert(shieldedId).second) shieldedAt[shieldedId] = {context.data.clock.now(), {}};
        return envelope("1", "已屏蔽");
    }
    if (type == "0") {
        // Both records go together; a later shield of the same user then starts with a fresh time.
        shielded.erase(shieldedId);
        shieldedAt.erase(shieldedId);
        return envelope("1", "已取消屏蔽");
    }
    return envelope("0", "屏蔽类型有误");
}

// VexaroContacts/VexaroChatReport
nlohmann::json vexaroChatReport(const Context& context) {
    // The one field that is checked. The others are stored as the request gave them, paired with
    // the reporter's id.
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

// ---- The feed, tags, comments, posting ----

struct CommunityTag {
    // `id` and `mask` are different numbers: `id` is the tag's own "ID", while `mask` is its
    // "TagId", the bit that statuses and hidden-tag masks are combined from.
    std::string id;
    long long mask = 0;
    std::string name;
    std::string image;
    bool forced = false;
};

// Read from the file on each call and returned in file order, which is the order the tag lists
// show.
std::vector<CommunityTag> communityTags(const DemoData& data) {
    std::vector<CommunityTag> tags;
    const nlohmann::json* list = communityList(data, "tags");
    if (!list) return tags;
    for (const auto& tag : *list) {
        if (!tag.is_object()) continue;
        const auto mask = wholeNumber(textOrNumber(tag, "TagId"));
        // A tag without a positive mask is left out: a mask of 0 would match no status, and it
        // could be neither chosen nor hidden.
        if (!mask || *mask <= 0) continue;
        tags.push_back({textOrNumber(tag, "ID"), *mask, text(tag, "TagName"), text(tag, "ImgPath"),
                        textOrNumber(tag, "IsForceDisplay") == "1"});
    }
    return tags;
}

// "TagId" is sent as text, for example "4", and a tag without a picture gets an empty path instead
// of the bare server address.
nlohmann::json communityTagRecord(const Context& context, const CommunityTag& tag) {
    return {{"ID", tag.id},
            {"TagId", std::to_string(tag.mask)},
            {"TagName", tag.name},
            {"ImgPath", tag.image.empty() ? "" : webAddress(context.request, tag.image)},
            {"IsForceDisplay", tag.forced ? "1" : "0"}};
}

// The mask of the tags the user did not choose.
long long hiddenTagMask(const DemoData& data, const std::string& userId) {
    // A saved mask wins even when it is 0. Without that, a user who chose all tags would get the
    // file's hidden ones back.
    if (auto it = data.community.hiddenTags.find(userId); it != data.community.hiddenTags.end())
        return it->second;
    auto file = data.files.find("community.json");
    if (file == data.files.end() || !file->second.is_object()) return 0;
    auto seeded = file->second.find("hiddenTags");
    if (seeded == file->second.end() || !seeded->is_object() || !seeded->contains(userId)) return 0;
    // A value that does not read as a whole number counts as 0, so nothing is hidden.
    return wholeNumber(textOrNumber(*seeded, userId.c_str())).value_or(0);
}

// A status whose "DynamicType" does not read as a number has mask 0: it shows in the feed of all
// tags but under no single one.
long long statusTagMask(const nlohmann::json& seed) {
    return wholeNumber(textOrNumber(seed, "DynamicType")).value_or(0);
}

// Every status the caller may see, newest first.
std::vector<const nlohmann::json*> visibleStatuses(const Context& context) {
    seedCommunity(context.data);
    const DemoData& data = context.data;
    // Looked up with find because `data` is const here; a user who has shielded nobody may have no
    // entry, which is tested before use.
    const auto shieldedIt = data.community.shielded.find(context.account->userId());
    std::vector<const nlohmann::json*> statuses;
    // One filter for posted statuses and the file's, so that both obey the same rules on deletion
    // and shielding.
    auto take = [&](const nlohmann::json& seed) {
        if (!seed.is_object() || data.community.deleted.count(textOrNumber(seed, "ID"))) return;
        if (shieldedIt != data.community.shielded.end() &&
            shieldedIt->second.count(textOrNumber(seed, "UserId")))
            return;
        statuses.push_back(&seed);
    };
    for (const auto& seed : data.community.posted) take(seed);
    if (const nlohmann::json* list = communityList(data, "statuses"))
        for (const auto& seed : *list) take(seed);
    // The ids break ties between statuses of the same millisecond, compared as numbers so that 10
    // comes ahead of 9. The pages depend on this order: statusRecords passes the list on as newest
    // first.
    std::stable_sort(statuses.begin(), statuses.end(), [&](const nlohmann::json* a, const nlohmann::json* b) {
        const int64_t ta = communityStatusTime(data, *a), tb = communityStatusTime(data, *b);
        if (ta != tb) return ta > tb;
        return number(*a, "ID") > number(*b, "ID");
    });
    return statuses;
}

// The lists of statuses page newest first: "new" takes everything after the anchor, "more" the
// page'th page of those at or before it (all when it is empty).
constexpr PagePolicy kFeedPaging{.anchor = PagePolicy::Anchor::NewOrMore,
                                 .anchorBySecond = true,
                                 .pageSize = 10,
                                 .largestPage = 10000,
                                 .refusesLargerPages = true};
// Differs from the feed in naming no `pageSize` of its own, which leaves PagePolicy's default in
// force.
constexpr PagePolicy kCollectedStatusesPaging{.anchor = PagePolicy::Anchor::NewOrMore,
                                              .anchorBySecond = true,
                                              .largestPage = 10000,
                                              .refusesLargerPages = true};
// A user's own statuses, with lower-camel keys and the list's total as `count`.
constexpr PagePolicy kOwnStatusesPaging{.anchor = PagePolicy::Anchor::NewOrMore,
                                        .anchorBySecond = true,
                                        .lowerCamelPagingKeys = true,
                                        .pageSize = 10,
                                        .largestPage = 10000,
                                        .refusesLargerPages = true,
                                        .countKey = "count"};

// The page of `statuses` (newest first) as the caller sees them.
nlohmann::json statusRecords(const Context& context, const std::vector<const nlohmann::json*>& statuses,
                             const Page& page) {
    // Hands the page two callbacks by index, one for the record and one for the time. The time
    // comes from the same function visibleStatuses sorted by, so the anchor test and the order of
    // the list cannot disagree.
    return page.cut(
        statuses.size(),
        [&](std::size_t i) {
            return communityStatusRecord(context, *statuses[i], context.account->userId(), kDefaultCommentCount);
        },
        [&](std::size_t i) { return communityStatusTime(context.data, *statuses[i]); });
}

// The common end of the feed and the collected list: read the paging, cut the page, refuse when it
// is empty. getMyDynamic does not use it, since a user's page must show its header even with no
// statuses.
nlohmann::json statusPageAnswer(const Context& context, const std::vector<const nlohmann::json*>& statuses,
                                const PagePolicy& policy, const char* emptyMessage) {
    const AskedPage asked(context.request, policy);
    if (!asked.page) return envelope("0", asked.refusal);
    nlohmann::json records = statusRecords(context, statuses, *asked.page);
    if (records.empty()) return envelope("0", emptyMessage);
    auto answer = envelope("1", "", std::move(records));
    answer["timeFlag"] = timeFlagText(context.data.clock.now());
    return answer;
}

// CommunityContacts/GetAllDynamic
nlohmann::json getAllDynamic(const Context& context) {
    const auto tag = wholeNumberOr(context.request.valueOr("DynamicTagId"), 0);
    if (!tag || *tag < 0) return envelope("0", "标签参数有误");
    std::vector<const nlohmann::json*> statuses;
    // A status matches when it shares at least one bit with the request. For tag 4, a status of
    // mask 6 (2 + 4) is taken because 6 & 4 is 4, while one of mask 3 (1 + 2) is not; 0 takes them
    // all.
    for (const nlohmann::json* seed : visibleStatuses(context))
        if (*tag == 0 || (statusTagMask(*seed) & *tag) != 0) statuses.push_back(seed);
    return statusPageAnswer(context, statuses, kFeedPaging, "暂时没有新的动态");
}

// CommunityContacts/GetMyCollectDynamic
nlohmann::json getMyCollectDynamic(const Context& context) {
    // The reference is bound before visibleStatuses seeds the community. Seeding inserts into this
    // same set, so the loop below already sees the data's collections.
    const auto& collected = context.data.community.collected[context.account->userId()];
    std::vector<const nlohmann::json*> statuses;
    // Goes through the visible statuses, so the result is ordered by posting time, not by when a
    // status was collected, and a collected status that was deleted drops out.
    for (const nlohmann::json* seed : visibleStatuses(context))
        if (collected.count(textOrNumber(*seed, "ID"))) statuses.push_back(seed);
    return statusPageAnswer(context, statuses, kCollectedStatusesPaging, "暂时没有收藏");
}

}  // namespace

// The accounts decide first: an account of type "0" is a person even if companies.json had the
// same id. An id found nowhere is reported as not a company.
bool isCompanyId(const Context& context, const std::string& id) {
    for (const auto& account : context.data.accounts)
        if (account.userId() == id) return account.record.value("UserType", "0") != "0";
    if (const nlohmann::json* companies = fileArray(context, "companies.json", "companies"))
        for (const auto& company : *companies)
            if (company.is_object() && text(company, "CompanyId") == id) return true;
    return false;
}

namespace {

// CommunityContacts/GetMyDynamic: the statuses of `ToUserId` with its page header.
nlohmann::json getMyDynamic(const Context& context) {
    // The owner is checked before the paging, so an unknown user is refused even when the page
    // fields are wrong too.
    const std::string owner = context.request.valueOr("ToUserId");
    const auto user = communityUser(context, owner);
    if (!user) return envelope("0", "用户不存在");
    std::vector<const nlohmann::json*> statuses;
    // A shielded owner's statuses are already filtered out here. The answer then has an empty
    // list, but still carries the header with `isShield` "1", from which the caller can lift the
    // shield.
    for (const nlohmann::json* seed : visibleStatuses(context))
        if (textOrNumber(*seed, "UserId") == owner) statuses.push_back(seed);
    const AskedPage asked(context.request, kOwnStatusesPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    auto answer = envelope("1", "", statusRecords(context, statuses, *asked.page));
    DemoData& data = context.data;
    const std::string viewer = context.account->userId();
    const CommunityCounts counts = communityCounts(data, owner);
    const auto shieldedIt = data.community.shielded.find(viewer);
    // The level is taken from the owner's newest visible status, because CommunityUser has no
    // level id; "1" stands in when there is none.
    std::string level = "1";
    if (!statuses.empty()) level = textOrNumber(*statuses.front(), "LevelId");
    answer["timeFlag"] = timeFlagText(data.clock.now());
    // The total is that of the whole filtered list, not of the page that was cut.
    asked.page->answerCount(answer, statuses.size());
    answer["isAttention"] = viewer == owner ? "0" : data.follows(viewer, owner) ? "2" : "1";
    answer["isShield"] =
        shieldedIt != data.community.shielded.end() && shieldedIt->second.count(owner) ? "1" : "0";
    answer["headPortraitPath"] = user->portrait;
    answer["userName"] = user->name;
    answer["userId"] = owner;
    answer["gender"] = user->gender;
    answer["levelId"] = level;
    answer["signature"] = user->signature;
    answer["attentionNum"] = counts.follows;
    answer["fansNum"] = counts.fans;
    return answer;
}

// CommunityContacts/GetMessageCount: what is new since `lastOperateTime` for the caller: the
// message lists' mentions, comments and likes, and statuses of others.
nlohmann::json getMessageCount(const Context& context) {
    const std::string sinceText = context.request.valueOr("lastOperateTime", "1970-01-01");
    // An empty or absent time means 1970, so everything counts as new. Text that is not a time is
    // refused.
    const auto since = localMillis(sinceText.empty() ? "1970-01-01" : sinceText);
    if (!since) return envelope("0", "时间参数有误");
    const std::string viewer = context.account->userId();
    long statuses = 0;
    // Strictly later than the given time, so a status posted at exactly that moment is not counted
    // again. The caller's own statuses are left out.
    for (const nlohmann::json* seed : visibleStatuses(context))
        if (textOrNumber(*seed, "UserId") != viewer && communityStatusTime(context.data, *seed) > *since)
            ++statuses;
    // The three message counts are added up in "newTotalCount"; the new statuses are reported
    // beside it and are not part of that sum.
    const CommunityMessageCounts counts = communityMessageCounts(context, *since);
    return envelope("1", "",
                    nlohmann::json::array({{{"newRemindCount", counts.reminds},
                                            {"newReviewCount", counts.reviews},
                                            {"newWatchTopCount", counts.likes},
                                            {"newTotalCount", counts.reminds + counts.reviews + counts.likes},
                                            {"NewDynamicTotalCount", statuses}}}));
}

// CommunityContacts/GetTagList
nlohmann::json getTagList(const Context& context) {
    const long long hidden = hiddenTagMask(context.data, context.account->userId());
    nlohmann::json forced = nlohmann::json::array(), mine = nlohmann::json::array(),
                   others = nlohmann::json::array();
    for (const auto& tag : communityTags(context.data)) {
        // All three choices are arrays of the same type, so the reference binds to the array
        // itself and push_back reaches it. Forced is tested first and beats a hidden bit. With
        // hidden mask 6, the tags 2 and 4 go to the others, while 1 and 8 stay among the user's.
        auto& list = tag.forced ? forced : (hidden & tag.mask) ? others : mine;
        list.push_back(communityTagRecord(context, tag));
    }
    auto answer = envelope("1", "");
    answer["forceDisplayTag"] = forced;
    answer["myTagInfo"] = mine;
    answer["otherTagInfo"] = others;
    return answer;
}

// CommunityContacts/GetMyTagList: the tags a status may carry, the forced ones first.
nlohmann::json getMyTagList(const Context& context) {
    const long long hidden = hiddenTagMask(context.data, context.account->userId());
    nlohmann::json mine = nlohmann::json::array();
    // Two passes put the forced tags in front while each group keeps the file's order.
    for (const auto& tag : communityTags(context.data))
        if (tag.forced) mine.push_back(communityTagRecord(context, tag));
    for (const auto& tag : communityTags(context.data))
        if (!tag.forced && !(hidden & tag.mask)) mine.push_back(communityTagRecord(context, tag));
    auto answer = envelope("1", "");
    answer["myTagInfo"] = mine;
    return answer;
}

// CommunityContacts/EditMyTag: `TagId` the mask of the tags the user did not choose.
nlohmann::json editMyTag(const Context& context) {
    const auto mask = wholeNumber(context.request.valueOr("TagId"));
    if (!mask || *mask < 0) return envelope("0", "标签参数有误");
    // Only tags that are not forced may be hidden. With such tags 2, 4 and 8 `known` is 14: a mask
    // of 6 is accepted, while 16 (no such tag) or 1 (a forced tag) leaves a bit outside it and is
    // refused.
    long long known = 0;
    for (const auto& tag : communityTags(context.data))
        if (!tag.forced) known |= tag.mask;
    if (*mask & ~known) return envelope("0", "标签不存在");
    // Replaces the whole mask instead of merging, so the app sends the complete set of hidden tags
    // each time; 0 means that all are chosen.
    context.data.community.hiddenTags[context.account->userId()] = *mask;
    return envelope("1", "保存成功");
}

// Stores a comment and answers its record in the same form as the lists. It checks nothing itself:
// callers make sure that the status is visible and the content is not empty. `answers` is the id
// of the comment replied to, 0 for a plain one.
nlohmann::json addComment(const Context& context, const std::string& statusId, const std::string& content,
                          long answers = 0) {
    auto& community = context.data.community;
    DemoData::CommunityState::Comment comment{++community.nextCommentId, context.account->userId(), content,
                                              context.data.clock.now(), answers};
    // Appended, so the vector is oldest first; communityComments counts on that when it walks it
    // backwards.
    community.comments[statusId].push_back(comment);
    return envelope("1", "评论成功",
                    nlohmann::json::array({communityCommentRecord(context, comment.id, comment.userId,
                                                                  comment.content, comment.time)}));
}

// CommunityContacts/ReviewDynamic
nlohmann::json reviewDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    if (!visibleStatus(context, id, refusal)) return refusal;
    // Checked after the status, so a missing status is reported ahead of empty text.
    const std::string content = context.request.valueOr("GainedKnowledge");
    if (content.empty()) return envelope("0", "请输入评论内容");
    return addComment(context, id, content);
}

// CommunityContacts/ReplyDynamic: `ReviewId` names a comment of the status.
nlohmann::json replyDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    const nlohmann::json* seed = visibleStatus(context, id, refusal);
    if (!seed) return refusal;
    const std::string content = context.request.valueOr("ReplyContent");
    if (content.empty()) return envelope("0", "请输入回复内容");
    const auto reviewId = wholeNumber(context.request.valueOr("ReviewId"));
    if (!reviewId) return envelope("0", "评论不存在");
    // Searches the full list of comments, not just the few the status record shows, and covers the
    // data's as well as those written here. The ids it compares are the ones communityComments
    // gave out to the app.
    for (const auto& comment : communityComments(context, *seed)) {
        if (comment.record["ID"] != *reviewId) continue;
        const std::string answered = comment.record["Content"];
        // Everything up to the first colon is the mention of the person answered. A reply "thanks"
        // to "@Fair Team(42):welcome" is stored as "回复@Fair Team(42):thanks"; addComment then puts
        // the replier's own mention in front for display.
        return addComment(context, id, "回复" + answered.substr(0, answered.find(':')) + ":" + content, *reviewId);
    }
    return envelope("0", "评论不存在");
}

// The tag mask a new status or repost carries: known tags only, at least one.
std::optional<long long> postedTagMask(const Context& context) {
    // Unlike editMyTag, the forced tags count as known here, since a status may carry them. One
    // unknown bit refuses the whole mask; it is not silently dropped.
    const auto mask = wholeNumber(context.request.valueOr("DynamicTagId"));
    if (!mask || *mask <= 0) return std::nullopt;
    long long known = 0;
    for (const auto& tag : communityTags(context.data)) known |= tag.mask;
    if (*mask & ~known) return std::nullopt;
    return *mask;
}

// Comma-separated user ids that name users of the community; nullopt when one does not.
std::optional<std::string> remindedUsers(const Context& context) {
    const std::string ids = context.request.valueOr("BeRemindUserId");
    std::string rest = ids;
    // Takes one id per round: "12,34" checks "12", then "34". When no comma is left, substr(0,
    // npos) is the whole rest and the loop ends. An empty text is valid and reminds nobody, a
    // trailing comma is tolerated, and an empty id before a comma is refused because no user has
    // an empty id.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (!communityUserExists(context, rest.substr(0, comma))) return std::nullopt;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return ids;
}

// Creates the record shared by new statuses and reposts and returns a reference to the stored one,
// so that the caller can add pictures or the forwarding fields. Arguments must be checked before
// the call, because the status is visible from here on.
nlohmann::json& postStatus(const Context& context, long long tags, const std::string& content,
                           const std::string& reminded) {
    auto& community = context.data.community;
    const std::string author = context.account->userId();
    // "CreatedAt" takes the place of the data's "HoursAgo"; communityStatusTime and
    // communityLikesOf tell a status posted here by it. The id is kept as text like the data's,
    // and its digits still compare as a number when sorting.
    nlohmann::json status{{"ID", std::to_string(++community.nextStatusId)},
                          {"UserId", author},
                          {"LevelId", "1"},
                          {"LevelName", ""},
                          {"CreatedAt", context.data.clock.now()},
                          {"DynamicType", std::to_string(tags)},
                          {"DynamicConyent", content},
                          {"DynamicPic", nlohmann::json::array()},
                          {"BeRemindUserId", reminded}};
    // The author's level as their latest status shows it.
    for (const nlohmann::json* seed : visibleStatuses(context)) {
        // The list is newest first, so the first match is the author's latest status. This must
        // happen before the push_front below, or the new status would find itself with its
        // placeholder level. A first-time author keeps level "1" and an empty name.
        if (textOrNumber(*seed, "UserId") != author) continue;
        status["LevelId"] = textOrNumber(*seed, "LevelId");
        status["LevelName"] = text(*seed, "LevelName");
        break;
    }
    community.posted.push_front(std::move(status));
    return community.posted.front();
}

// The refusal in addDynamicV2 spells this number out in its text, so both have to change together.
constexpr size_t kMaxPostedPhotos = 9;

// CommunityContacts/AddDynamicV2: the text, mentions, tags and parts "StatusPhoto<i>".
nlohmann::json addDynamicV2(const Context& context) {
    const std::string content = context.request.valueOr("DynamicContent");
    if (content.empty()) return envelope("0", "请输入动态内容");
    const auto tags = postedTagMask(context);
    if (!tags) return envelope("0", "请选择动态标签");
    const auto reminded = remindedUsers(context);
    if (!reminded) return envelope("0", "提醒的用户不存在");
    const auto& files = context.request.files;
    if (files.size() > kMaxPostedPhotos) return envelope("0", "最多上传9张图片");
    // The pictures are all checked before postStatus is called, so one bad picture refuses the
    // request without leaving a status behind.
    for (const auto& file : files)
        if (file.content.empty() || file.contentType != "image/jpeg") return envelope("0", "图片格式有误");
    nlohmann::json& status = postStatus(context, *tags, content, *reminded);
    for (size_t i = 0; i < files.size(); ++i) {
        // Status id and position make the name unique, for example "posted_501_0.jpg" for the
        // first picture of status 501. It uses only characters that the patterns in communityPhoto
        // accept; a name outside them could not be served.
        const std::string name = "posted_" + text(status, "ID") + "_" + std::to_string(i) + ".jpg";
        context.data.community.photos[name] = files[i].content;
        status["DynamicPic"].push_back(name);
    }
    return envelope("1", "发表成功");
}

// CommunityContacts/ForwardingDynamic: a repost of `DynamicId`, showing its source status.
nlohmann::json forwardingDynamic(const Context& context) {
    nlohmann::json refusal;
    const std::string id = context.request.valueOr("DynamicId");
    const nlohmann::json* reposted = visibleStatus(context, id, refusal);
    if (!reposted) return refusal;
    const auto tags = postedTagMask(context);
    if (!tags) return envelope("0", "请选择动态标签");
    const auto reminded = remindedUsers(context);
    if (!reminded) return envelope("0", "提醒的用户不存在");
    // A repost of a repost points at the first source, so chains stay one level deep. If status 20
    // reposts 7 and someone reposts 20, the new status gets "Forwarding" "7".
    const std::string source =
        textOrNumber(*reposted, "Forwarding").empty() ? id : textOrNumber(*reposted, "Forwarding");
    std::string content = context.request.valueOr("GainedKnowledge");
    // A repost may come without text and gets a default one, while AddDynamicV2 refuses empty
    // content.
    if (content.empty()) content = "转发动态";
    nlohmann::json& status = postStatus(context, *tags, content, *reminded);
    status["Forwarding"] = source;
    status["FromMsg"] = context.request.valueOr("FromMsg");
    status["FromUserIdlist"] = context.request.valueOr("FromUserIdlist");
    // Counted for the status that was tapped, not for the source: in a repost of 20, which itself
    // reposts 7, it is the count of 20 that grows.
    context.data.community.reposters[id].push_back(context.account->userId());
    return envelope("1", "转发成功");
}

// CommunityContacts/GetMyFriendsUserInfo: `userType` "0" persons, "1" companies among the users
// the caller follows and community.json's "friends" of the caller.
nlohmann::json getMyFriendsUserInfo(const Context& context) {
    const std::string type = context.request.valueOr("userType");
    if (type != "0" && type != "1") return envelope("0", "用户类型有误");
    const std::string viewer = context.account->userId();
    std::vector<std::string> ids;
    auto file = context.data.files.find("community.json");
    if (file != context.data.files.end() && file->second.is_object())
        if (auto friends = file->second.find("friends");
            friends != file->second.end() && friends->is_object())
            ids = textList(*friends, viewer.c_str());
    // The data's friends come first, then the followed users. One who is in both is taken once, at
    // the place among the friends.
    if (auto followed = context.data.followedUsers.find(viewer); followed != context.data.followedUsers.end())
        for (const auto& id : followed->second)
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    nlohmann::json users = nlohmann::json::array();
    for (const auto& id : ids) {
        const auto user = communityUser(context, id);
        const auto fansId = wholeNumber(id);
        // "fansId" is sent as a number, so an id that is not a whole number cannot be listed. The
        // last test keeps companies for type "1" and persons for type "0".
        if (!user || !fansId || isCompanyId(context, id) != (type == "1")) continue;
        users.push_back({{"userType", type},
                         {"fansId", *fansId},
                         {"userHeadPath", user->portrait},
                         {"userName", user->name},
                         {"signature", ""}});
    }
    return envelope("1", "", std::move(users));
}

constexpr Endpoint kCommunityEndpoints[] = {
    {"CommunityContacts", "GetSingleDynamic", Access::SignedIn, &getSingleDynamic},
    {"CommunityContacts", "WatchTopDynamic", Access::SignedIn, &watchTopDynamic},
    {"CommunityContacts", "CollectDynamic", Access::SignedIn, &collectDynamic},
    {"CommunityContacts", "DelCollectDynamic", Access::SignedIn, &delCollectDynamic},
    {"CommunityContacts", "DelMyDynamic", Access::SignedIn, &delMyDynamic},
    {"CommunityContacts", "ShieldAttention", Access::SignedIn, &shieldAttention},
    {"VexaroContacts", "VexaroChatReport", Access::SignedIn, &vexaroChatReport},
    {"CommunityContacts", "GetAllDynamic", Access::SignedIn, &getAllDynamic},
    {"CommunityContacts", "GetMessageCount", Access::SignedIn, &getMessageCount},
    {"CommunityContacts", "GetTagList", Access::SignedIn, &getTagList},
    {"CommunityContacts", "GetMyTagList", Access::SignedIn, &getMyTagList},
    {"CommunityContacts", "EditMyTag", Access::SignedIn, &editMyTag},
    {"CommunityContacts", "GetMyDynamic", Access::SignedIn, &getMyDynamic},
    {"CommunityContacts", "GetMyCollectDynamic", Access::SignedIn, &getMyCollectDynamic},
    {"CommunityContacts", "ReviewDynamic", Access::SignedIn, &reviewDynamic},
    {"CommunityContacts", "ReplyDynamic", Access::SignedIn, &replyDynamic},
    {"CommunityContacts", "AddDynamicV2", Access::SignedIn, &addDynamicV2},
    {"CommunityContacts", "ForwardingDynamic", Access::SignedIn, &forwardingDynamic},
    {"CommunityContacts", "GetMyFriendsUserInfo", Access::SignedIn, &getMyFriendsUserInfo},
};

// One answer for every way a shared link can fail, so a malformed link looks the same as a deleted
// status.
RawAnswer communityNotFound() {
    return RawAnswer{
        404, "<html><body><p>动态不存在或已删除</p></body></html>", "text/html; charset=utf-8", {}};
}

// Splits on slashes and keeps empty parts in the middle: "a//b" gives "a", "" and "b". A slash at
// the very end adds no segment, so "a/b/" gives two.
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

// Opened as binary so that the bytes of a picture are not altered by newline translation on
// platforms that do it.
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
    // The header is read first so that the size is known before memory is taken. At 3 bytes a
    // pixel the limit of 40 million keeps the buffer at 120 MB or less; a larger picture is
    // treated like one that does not decode.
    if (tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &w, &h,
                            &subsampling, &colorspace) == 0 &&
        w > 0 && h > 0 && long(w) * h <= 40'000'000) {
        pixels.resize(size_t(w) * h * 3);
        // The pitch of 0 means rows packed without padding, which the index arithmetic of the copy
        // below assumes.
        decoded = tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                pixels.data(), w, 0, h, TJPF_RGB, 0) == 0;
    }
    tjDestroy(decoder);
    if (!decoded) return std::nullopt;

    // The larger of the two ratios makes both sides reach the target, and the surplus is cut
    // equally left and right or top and bottom. A 400 x 300 picture asked as 100 x 100 has ratios
    // 0.25 and 0.333; at 0.333 it is 133.3 wide, so offsetX is about 16.7.
    const double scale = std::max(double(width) / w, double(height) / h);
    const double offsetX = (w * scale - width) / 2, offsetY = (h * scale - height) / 2;
    std::vector<unsigned char> out(size_t(width) * height * 3);
    for (long y = 0; y < height; ++y) {
        // Maps the centre of each target pixel back to the source and takes the nearest pixel,
        // without blending. In the 400 x 300 example the target columns 0 to 99 read the source
        // columns 51 to 348. The clamp keeps rounding at the edges inside the picture.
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
    // `encoded` starts as null, so the library allocates the buffer itself. It is copied into the
    // result and then released with tjFree, which belongs to the library's own allocator.
    if (tjCompress2(encoder, out.data(), int(width), 0, int(height), TJPF_RGB, &encoded, &size, TJSAMP_420,
                    85, 0) == 0)
        result = std::string(reinterpret_cast<char*>(encoded), size);
    tjFree(encoded);
    tjDestroy(encoder);
    return result;
}

RawAnswer communityPhoto(DemoData& data, const std::string& dataFolder, const std::string& request) {
    // The height comes before the width in the address: "fair.jpg@300h_400w_1e_1c" asks for 400
    // wide and 300 high. The name pattern admits neither a slash nor "@", so a name cannot lead
    // into another folder and a scaled address does not match the plain pattern.
    static const std::regex scaled(R"(^([A-Za-z0-9_.-]+)@([0-9]{1,4})h_([0-9]{1,4})w_1e_1c$)");
    static const std::regex plain(R"(^[A-Za-z0-9_.-]+$)");
    std::smatch match;
    std::string file;
    // A width of 0 marks a request for the unscaled picture. A scaled request cannot produce it,
    // since sides below 1 are refused.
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
    std::optional<std::string> posted;
    {
        // The lock is held just long enough to copy the bytes out. Decoding and scaling work on
        // the copy, so a large picture does not hold up other requests.
        std::lock_guard lock(data.mutex);
        if (auto it = data.community.photos.find(file); it != data.community.photos.end())
            posted = it->second;
    }
    // Uploaded pictures are looked up ahead of the folder, so on equal names the uploaded one is
    // served.
    if (posted) {
        if (width == 0) return {200, *posted, "image/jpeg"};
        if (auto scaledBytes = coveringJpeg(*posted, width, height)) return {200, *scaledBytes, "image/jpeg"};
        return {404, "", "text/plain"};
    }
    // The pictures lie one folder deep, by kind; file names are unique across the folders.
    std::error_code error;
    // With the error_code a missing "photos" folder ends in an empty loop and the 404 below
    // instead of an exception.
    for (const auto& folder :
         std::filesystem::directory_iterator(std::filesystem::path(dataFolder) / "photos", error)) {
        const auto path = folder.path() / file;
        if (!folder.is_directory() || !std::filesystem::is_regular_file(path)) continue;
        auto bytes = readWholeFile(path);
        // Breaks instead of trying the next folder: the name has been found, and no other folder
        // has a file of that name.
        if (!bytes) break;
        if (width == 0) return {200, *bytes, "image/jpeg"};
        auto scaledBytes = coveringJpeg(*bytes, width, height);
        if (!scaledBytes) break;
        return {200, *scaledBytes, "image/jpeg"};
    }
    return {404, "", "text/plain"};
}

}  // namespace

// Exists wherever communityUser finds the id, so accounts, companies, persons and messaging
// contacts all qualify.
bool communityUserExists(const Context& context, const std::string& userId) {
    return communityUser(context, userId).has_value();
}

std::optional<CommunityMember> communityMember(const Context& context, const std::string& id) {
    auto user = communityUser(context, id);
    if (!user) return std::nullopt;
    return CommunityMember{user->name, user->portrait};
}

// Counts by walking the follow lists and the statuses each time, so there are no stored totals to
// keep in step. Shielding plays no part: the status count is the same for every viewer.
CommunityCounts communityCounts(DemoData& data, const std::string& userId) {
    seedCommunity(data);
    CommunityCounts counts;
    if (auto followed = data.followedUsers.find(userId); followed != data.followedUsers.end())
        counts.follows = long(followed->second.size());
    // Nobody's fans are stored as such. A fan is a user whose followed set contains `userId`,
    // hence the walk over every follower.
    for (const auto& [follower, followed] : data.followedUsers) counts.fans += followed.count(userId) ? 1 : 0;
    auto count = [&](const nlohmann::json& seed) {
        if (seed.is_object() && textOrNumber(seed, "UserId") == userId &&
            !data.community.deleted.count(textOrNumber(seed, "ID")))
            ++counts.statuses;
    };
    for (const auto& seed : data.community.posted) count(seed);
    if (const nlohmann::json* list = communityList(data, "statuses"))
        for (const auto& seed : *list) count(seed);
    return counts;
}

// The pointers refer to the stored statuses and are not owned by the caller.
std::vector<const nlohmann::json*> communityStatusesSeen(const Context& context) {
    return visibleStatuses(context);
}

int64_t communityPostedAt(const DemoData& data, const nlohmann::json& status) {
    return communityStatusTime(data, status);
}

// The text with its web markers turned into addresses, as the status record sends it.
std::string communityStatusText(const Context& context, const nlohmann::json& status) {
    return withWebAddresses(context, text(status, "DynamicConyent"));
}

std::vector<CommunityCommentEntry> communityCommentsOf(const Context& context, const nlohmann::json& status) {
    std::vector<CommunityCommentEntry> entries;
    // Strings are moved out because the list is a temporary of this loop. The content given here
    // lacks the writer's mention, unlike the "Content" of the record.
    for (auto& comment : communityComments(context, status))
        entries.push_back({comment.record["ID"].get<long>(), std::move(comment.userId), std::move(comment.content),
                           comment.time, comment.answers});
    return entries;
}

std::vector<CommunityLike> communityLikesOf(const Context& context, const nlohmann::json& status) {
    seedCommunity(context.data);
    const std::string id = textOrNumber(status, "ID");
    std::vector<CommunityLike> likes;
    auto liked = context.data.community.likes.find(id);
    if (liked == context.data.community.likes.end()) return likes;
    const auto seeded = textList(status, "likers");
    const auto given = context.data.community.likedAt.find(id);
    const int64_t posted = communityStatusTime(context.data, status);
    for (const auto& userId : liked->second) {
        int64_t time = posted;
        // A like given here has its exact time and is tested first. A user found neither here nor
        // in the data's list keeps the posting time set above.
        if (given != context.data.community.likedAt.end() && given->second.count(userId)) {
            time = given->second.at(userId);
        } else if (auto at = std::find(seeded.begin(), seeded.end(), userId); at != seeded.end()) {
            // As a status's likes come: many at first, then now and then (a status posted here
            // has its likes from its posting on).
            const double share = double(at - seeded.begin() + 1) / double(seeded.size() + 1);
            // The position in the file's "likers" decides the time. For a status 16 hours old with
            // three likers the shares are 0.25, 0.5 and 0.75, and 16 * (1 - share * share) gives
            // 15, 12 and 7 hours before the start: the gaps grow from 1 to 3 to 5 hours, and none
            // falls before the posting.
            if (!status.contains("CreatedAt"))
                time = context.data.clock.hoursBeforeStart(fields::decimal(status, "HoursAgo") *
                                                           (1 - share * share));
        }
        likes.push_back({userId, time});
    }
    return likes;
}

EndpointTable communityEndpoints() {
    return kCommunityEndpoints;
}

// Registers the two page routes. The handlers run after this function has returned, so they
// capture the shared pointer, the cipher and the folder by value.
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
        // The three values must all decipher for the link to be accepted, but the page is built
        // from statusId alone.
        if (!userId || !statusId || !sourceId) return communityNotFound();
        // Taken only after the link has been read, and then held until the page is complete,
        // because `seed` points into the shared data.
        std::lock_guard lock(data->mutex);
        seedCommunity(*data);
        const nlohmann::json* seed = communityStatusSeed(*data, *statusId);
        if (!seed || data->community.deleted.count(*statusId)) return communityNotFound();
        BackendRequest none;
        // The page has no signed-in caller, so the account is null. communityUser does not use the
        // account and can be called; visibleStatus reads it and cannot, which is why the deleted
        // test is written out above.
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
    server.handlePage(kCommunityPhotoPrefix, [data, dataFolder](const std::string& path) {
        // No lock here: communityPhoto takes data.mutex itself, and holding it already would lock
        // the same mutex twice.
        return communityPhoto(*data, dataFolder, path.substr(std::string_view(kCommunityPhotoPrefix).size()));
    });
}

}  // namespace sandbox
