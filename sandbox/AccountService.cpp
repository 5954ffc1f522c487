/*
 * Answers the account queries of the sandbox's messaging server from memory: blacklists, push
 * blocking, quiet hours, public services, user details and user data. install routes each topic
 * through a shared check of sign-in and refusals, then to a handler that decodes the payload,
 * works on the maps and encodes a reply. One non-recursive mutex guards those maps, so a function
 * that holds it must not call another that takes it. Several topics share one message type, whose
 * starttime field then carries a user id, service id or text instead of a time. The demo and
 * setter functions fill the same maps, and the const getters return copies of what the handlers
 * stored.
 */
#include "sandbox/AccountService.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "sandbox/ImPacketCodec.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/PublicServicePages.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

// A request payload of the expected type, or nothing when it does not decode.
template <typename Message>
std::optional<Message> decode(const std::string& payload) {
    Message message;
    if (!message.ParseFromString(payload)) return std::nullopt;
    return message;
}

// "HH:mm:ss" with hours below 24 and minutes and seconds below 60.
bool isClockTime(const std::string& text) {
    // The size test rejects "8:00:00", which has only 7 characters. The extra %c catches a
    // character left after the seconds: "1:02:03x" has 8 characters but converts four values
    // instead of three, so it fails.
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    char rest = 0;
    return text.size() == 8 &&
           std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &rest) == 3 && hours >= 0 &&
           hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60;
}

// Portrait and extra are left unset when empty, so that they do not go out as empty values.
void fill(vexaro::PullMpOutput::MpInfo* info, const AccountService::PublicService& service) {
    info->set_type(service.kind);
    info->set_mpid(service.id);
    info->set_time(service.updateTime);
    info->set_name(service.name);
    if (!service.portraitUrl.empty()) info->set_portraiturl(service.portraitUrl);
    if (!service.extra.empty()) info->set_extra(service.extra);
}

// The service as a user who follows it gets it: its settings say so ("follow"), as the store
// of the user's client keeps them.
AccountService::PublicService followedCopy(const AccountService::PublicService& service) {
    AccountService::PublicService copy = service;
    // Parsing with exceptions off turns malformed settings into a discarded value, which is not an
    // object and so is replaced by an empty one. Settings of {"introduction":"x"} become
    // {"introduction":"x","follow":true}; ordered_json keeps the existing keys in their order.
    auto settings = nlohmann::ordered_json::parse(service.extra.empty() ? "{}" : service.extra, nullptr, false);
    if (!settings.is_object()) settings = nlohmann::ordered_json::object();
    settings["follow"] = true;
    copy.extra = settings.dump();
    return copy;
}

// The status is not only an error code: 0 is plain success, and the yes/no queries blackStat,
// qryPPush and qryDPush answer 1 for yes and 0 for no in it, without a payload.
MessagingServer::QueryReply replyOf(uint16_t status, std::string payload = {}) {
    MessagingServer::QueryReply reply;
    reply.status = status;
    reply.payload = std::move(payload);
    return reply;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// The error is written only when the file as a whole cannot be used. Single bad entries are
// skipped silently, so an empty result without an error means that no entry was usable.
std::vector<AccountRecord> readAccountRecords(const std::string& accountsFile, std::string* error) {
    std::ifstream file(accountsFile);
    // A file that does not open gives a null value and broken JSON a discarded one. Neither is an
    // object, so the one check below covers both.
    const auto json = file ? nlohmann::json::parse(file, nullptr, false) : nlohmann::json();
    if (!json.is_object() || !json.contains("accounts") || !json["accounts"].is_array()) {
        if (error) *error = "cannot read the accounts of " + accountsFile;
        return {};
    }
    // Reads a field as text whatever its JSON type: the number 238514 becomes "238514", while a
    // missing or null field becomes an empty string.
    const auto text = [](const nlohmann::json& record, const char* key) {
        const auto found = record.find(key);
        if (found == record.end() || found->is_null()) return std::string();
        return found->is_string() ? found->get<std::string>() : found->dump();
    };
    std::vector<AccountRecord> accounts;
    for (const auto& account : json["accounts"]) {
        if (!account.is_object() || !account.contains("record") || !account["record"].is_object()) continue;
        const auto& record = account["record"];
        const auto token = record.find("Token");
        // Unlike the other fields, the token counts only when it is a JSON string. Any other type
        // gives an empty token, which imTokensOf leaves out.
        AccountRecord parsed{text(record, "UserId"),
                             token != record.end() && token->is_string() ? token->get<std::string>() : "",
                             text(record, "LoginName"), text(record, "HeadPortraitPath")};
        // The user id is the key of the later maps, so a record without one is dropped.
        if (!parsed.userId.empty()) accounts.push_back(std::move(parsed));
    }
    return accounts;
}

// Maps each token to its user id. If two accounts carry the same token, the later one in the list
// wins.
std::map<std::string, std::string> imTokensOf(const std::vector<AccountRecord>& accounts) {
    std::map<std::string, std::string> tokens;
    for (const auto& account : accounts)
        if (!account.imToken.empty()) tokens[account.imToken] = account.userId;
    return tokens;
}

void AccountService::addDemoData(const std::string& pagesRoot) {
    // 2026-01-01 00:00:00 +08:00
    constexpr int64_t kPublished = 1767196800000;
    // The menu text is parsed first so that it nests as JSON inside the settings instead of as a
    // quoted string. This parse has exceptions on, so publicServiceMenuJson must return valid JSON
    // for these ids.
    auto extra = [&](const char* id, const char* introduction) {
        nlohmann::ordered_json settings{{"introduction", introduction}};
        settings["menu"] = nlohmann::ordered_json::parse(publicServiceMenuJson(id, pagesRoot));
        return settings.dump();
    };
    addPublicService({"kqx-news", "mc", "珠宝行业资讯", "",
                      extra("kqx-news", "每日推送黄金、钻石与翡翠的行情和行业动态"), kPublished});
    addPublicService({"kqx-jobs", "mp", "珠宝招聘助手", "",
                      extra("kqx-jobs", "为珠宝行业的求职者和企业推荐职位与人才"), kPublished});
    follow("238514", "kqx-jobs");
    follow("238514", "kqx-news");
    follow("561207", "kqx-news");
}

// setUser takes the lock for each account, so this function must not hold it around the loop.
void AccountService::addUsers(const std::vector<AccountRecord>& accounts) {
    for (const auto& account : accounts) setUser(account.userId, {account.loginName, account.portraitUrl});
}

// Replaces the whole entry: an empty portrait in the new info removes the earlier one.
void AccountService::setUser(const std::string& userId, UserInfo info) {
    std::lock_guard<std::mutex> guard(lock_);
    userInfo_[userId] = std::move(info);
}

// A service with an id already present is replaced whole, its settings and portrait included.
// Users who follow the id keep following it, since they store only the id.
void AccountService::addPublicService(PublicService service) {
    std::lock_guard<std::mutex> guard(lock_);
    const std::string id = service.id;
    services_[id] = std::move(service);
}

// The service need not exist yet: pullFollowed skips ids it cannot find, so services and follows
// may be added in either order. Following twice changes nothing, as the ids form a set.
void AccountService::follow(const std::string& userId, const std::string& serviceId) {
    std::lock_guard<std::mutex> guard(lock_);
    users_[userId].followed.insert(serviceId);
}

// Fills the same sets as the blkDPush (groupLike) and blkPPush topics, so qryDPush and qryPPush
// report the target as blocked.
void AccountService::blockPush(const std::string& userId, bool groupLike, const std::string& targetId) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& state = users_[userId];
    (groupLike ? state.blockedGroup : state.blockedPrivate).insert(targetId);
}

// Adds services that user 238514 follows, with a later update time than those of addDemoData. It
// has to run after addDemoData for the two portraits at its end to be set, and addDemoData run
// again would replace those two services and clear the portraits.
void AccountService::addFollowedDemoServices(const std::string& filesRoot) {
    // 2026-03-01 00:00:00 +08:00
    constexpr int64_t kFollowedPublished = 1772294400000;
    struct Followed {
        const char* id;
        const char* kind;
        const char* name;
        const char* introduction;
        bool global;
    };
    static constexpr Followed kFollowed[] = {
        {"kqx-gold", "mp", "黄金回收指南", "金价查询、回收门店和鉴定常识，一站了解", false},
        {"kqx-jade", "mc", "翡翠鉴赏", "翡翠的种水、颜色与雕工，每周三篇", false},
        {"kqx-diamond", "mp", "钻石学堂", "4C标准和钻石证书的解读", false},
        {"kqx-design", "mp", "设计师之家", "珠宝设计师的作品、比赛与招聘", false},
        {"kqx-gia", "mp", "GIA证书查询", "输入证书编号查询钻石分级报告", false},
        {"kqx-artdeco", "mp", "Art Deco珠宝", "装饰艺术风格珠宝的历史与收藏", false},
        {"kqx-365", "mp", "365珠宝日历", "每天一件珠宝的故事", false},
        {"kqx-pearl", "mc", "珍珠商城", "淡水珍珠和海水珍珠的选购", false},
        {"kqx-silver", "mp", "银饰工坊", "手工银饰课程与作品展示", false},
        {"kqx-service", "mc", "KQX客服中心", "账号、简历与职位问题的官方解答", true},
    };
    for (const auto& service : kFollowed) {
        nlohmann::ordered_json settings{{"introduction", service.introduction}};
        // The key is written only when true, so the other services have no "isGlobal" at all.
        if (service.global) settings["isGlobal"] = true;
        // The picture is named after the id: "kqx-gold" gets filesRoot + "/mp/kqx-gold.png".
        addPublicService({service.id, service.kind, service.name, filesRoot + "/mp/" + service.id + ".png",
                          settings.dump(), kFollowedPublished});
        follow("238514", service.id);
    }
    // The two of addDemoData keep their settings and gain their portraits.
    std::lock_guard<std::mutex> guard(lock_);
    // The lock is taken only after the loop above, because addPublicService and follow lock the
    // same mutex and would deadlock under it. An id that is not there is passed over without an
    // error.
    for (const char* id : {"kqx-news", "kqx-jobs"}) {
        const auto found = services_.find(id);
        if (found != services_.end()) found->second.portraitUrl = filesRoot + "/mp/" + id + ".png";
    }
}

// Nobody follows these, so a pull leaves them out while a search finds them without the "follow"
// setting, until a user subscribes.
void AccountService::addUnfollowedDemoServices(const std::string& filesRoot) {
    // 2026-03-01 00:00:00 +08:00
    constexpr int64_t kPublished = 1772294400000;
    struct Unfollowed {
        const char* id;
        const char* kind;
        const char* name;
        const char* introduction;
    };
    static constexpr Unfollowed kUnfollowed[] = {
        {"kqx-auction", "mp", "珠宝拍卖行", "每月一场珠宝拍卖的预展、图录与成交价"},
        {"kqx-academy", "mc", "珠宝鉴定学院", "宝石鉴定师课程、考试日程与证书查询"},
    };
    for (const auto& service : kUnfollowed) {
        const nlohmann::ordered_json settings{{"introduction", service.introduction}};
        addPublicService({service.id, service.kind, service.name, filesRoot + "/mp/" + service.id + ".png",
                          settings.dump(), kPublished});
    }
}

// Applies to the topic for all signed-in users and lasts until accept is called for it. A second
// call replaces the status.
void AccountService::refuse(const std::string& topic, uint16_t status) {
    std::lock_guard<std::mutex> guard(lock_);
    refused_[topic] = status;
}

// Lets the topic reach its handler again; a topic that was not refused is left as it is.
void AccountService::accept(const std::string& topic) {
    std::lock_guard<std::mutex> guard(lock_);
    refused_.erase(topic);
}

// The routes keep a pointer to this object, so it must live for as long as the server may call
// them.
void AccountService::install(MessagingServer& server) {
    using Handler =
        std::function<Reply(const std::string& topic, const MessagingServer::Session&, const ImRequest&)>;
    const auto route = [this, &server](const std::vector<std::string>& topics, Handler handler) {
        for (const auto& topic : topics) {
            // The topic and the handler are captured by value, because the loop variable and the
            // parameter are gone when a query arrives.
            server.routeQuery(topic, [this, topic, handler](const MessagingServer::Session& session,
                                                            const ImRequest& request) {
                // Sign-in is checked before refusals, so a session without a user gets
                // kNotSignedIn even on a refused topic.
                if (session.userId.empty()) return replyOf(kNotSignedIn);
                {
                    // The inner block releases the lock before the handler runs, as the handlers
                    // lock the same mutex themselves. Extending the guard to the handler call
                    // would deadlock.
                    std::lock_guard<std::mutex> guard(lock_);
                    const auto refused = refused_.find(topic);
                    if (refused != refused_.end()) return replyOf(refused->second);
                }
                return handler(topic, session, request);
            });
        }
    };
    route({"addBlack", "rmBlack", "blackStat", "getBlack"},
          [this](const auto& topic, const auto& session, const auto& request) {
              return blacklist(topic, session.userId, request.payload);
          });
    route({"blkPPush", "unblkPPush", "qryPPush", "blkDPush", "unblkDPush", "qryDPush"},
          [this](const auto& topic, const auto& session, const auto& request) {
              return pushBlocking(topic, session.userId, request.payload);
          });
    route({"addUnpush", "delUnpush", "qryUnpush"},
          [this](const auto& topic, const auto& session, const auto& request) {
              return quietHours(topic, session.userId, request.payload);
          });
    route({"mcFollow", "mcUnFollow", "mpFollow", "mpUnFollow"},
          [this](const auto& topic, const auto& session, const auto& request) {
              return subscribe(topic, session.userId, request.payload);
          });
    route({"pullMp"}, [this](const auto&, const auto& session, const auto& request) {
        return pullFollowed(session.userId, request.payload);
    });
    route({"schMp"}, [this](const auto&, const auto& session, const auto& request) {
        return search(session.userId, request.payload);
    });
    // The only route that uses neither the caller's id nor the payload: the request's target names
    // the user to look up.
    route({"userInf"},
          [this](const auto&, const auto&, const auto& request) { return userInfoAnswer(request.targetId); });
    route({"SuExtend", "GuExtend", "upUExt", "ssoToken"},
          [this](const auto& topic, const auto& session, const auto& request) {
              return userData(topic, session.userId, request.payload);
          });
}

// Serves four topics on one list, which keeps the order in which users were added. Only getBlack
// returns a payload; it is handled first because its request is of another type and names no user.
AccountService::Reply AccountService::blacklist(const std::string& topic, const std::string& userId,
                                                const std::string& payload) {
    std::lock_guard<std::mutex> guard(lock_);
    auto& list = users_[userId].blacklist;
    if (topic == "getBlack") {
        if (!decode<vexaro::ChannelInfosInput>(payload)) return replyOf(kBadRequest);
        vexaro::ChannelInvitationInput answer;
        for (const auto& id : list) answer.add_users(id);
        return replyOf(0, answer.SerializeAsString());
    }
    const auto request = decode<vexaro::AddUnpushPeriodInput>(payload);
    if (!request || request->starttime().empty()) return replyOf(kBadRequest);
    // The starttime field holds the id of the user to add, remove or look up.
    const std::string& other = request->starttime();
    const auto found = std::find(list.begin(), list.end(), other);
    if (topic == "blackStat") return replyOf(static_cast<uint16_t>(found != list.end() ? 1 : 0));
    // Adding a listed user or removing an absent one changes nothing and still succeeds. The
    // iterator stays valid for the erase, because a topic matches only one of these two lines and
    // so no push_back comes before it.
    if (topic == "addBlack" && found == list.end()) list.push_back(other);
    if (topic == "rmBlack" && found != list.end()) list.erase(found);
    return replyOf(0);
}

AccountService::Reply AccountService::pushBlocking(const std::string& topic, const std::string& userId,
                                                   const std::string& payload) {
    const auto request = decode<vexaro::AddUnpushPeriodInput>(payload);
    if (!request || request->starttime().empty()) return replyOf(kBadRequest);
    std::lock_guard<std::mutex> guard(lock_);
    auto& state = users_[userId];
    // The letter before "Push" picks the set: blkDPush works on blockedGroup and blkPPush on
    // blockedPrivate. The same target id may be in both.
    auto& blocked = topic.find("DPush") != std::string::npos ? state.blockedGroup : state.blockedPrivate;
    const std::string& target = request->starttime();
    // rfind with position 0 tests for a prefix. The query has to return before the branches below,
    // since whatever is not "unblk" there is taken as a block.
    if (topic.rfind("qry", 0) == 0) return replyOf(static_cast<uint16_t>(blocked.count(target) != 0 ? 1 : 0));
    if (topic.rfind("unblk", 0) == 0)
        blocked.erase(target);
    else
        blocked.insert(target);
    return replyOf(0);
}

// addUnpush is handled apart because its payload differs. Deleting and querying send the message
// type that is also used for the query's answer.
AccountService::Reply AccountService::quietHours(const std::string& topic, const std::string& userId,
                                                 const std::string& payload) {
    if (topic == "addUnpush") {
        const auto request = decode<vexaro::AddUnpushPeriodInput>(payload);
        // The period must lie from 1 to 1439, both included. A rejected request leaves the earlier
        // quiet hours in force, since nothing is stored before the checks pass.
        if (!request || !isClockTime(request->starttime()) || request->period() < 1 ||
            request->period() > 1439)
            return replyOf(kBadRequest);
        std::lock_guard<std::mutex> guard(lock_);
        // A user has one quiet period at most, so a new one replaces the old.
        users_[userId].quietHours = QuietHours{request->starttime(), request->period()};
        return replyOf(0);
    }
    if (!decode<vexaro::QueryUnpushPeriodOutput>(payload)) return replyOf(kBadRequest);
    std::lock_guard<std::mutex> guard(lock_);
    auto& hours = users_[userId].quietHours;
    if (topic == "delUnpush") {
        hours.reset();
        return replyOf(0);
    }
    vexaro::QueryUnpushPeriodOutput answer;
    // The flag alone says whether a period is set; start and length are filled in only when it is
    // 1.
    answer.set_isunpush(hours ? 1 : 0);
    if (hours) {
        answer.set_starttime(hours->startTime);
        answer.set_period(hours->period);
    }
    return replyOf(0, answer.SerializeAsString());
}

AccountService::Reply AccountService::subscribe(const std::string& topic, const std::string& userId,
                                                const std::string& payload) {
    const auto request = decode<vexaro::AddUnpushPeriodInput>(payload);
    if (!request || request->starttime().empty()) return replyOf(kBadRequest);
    // The topic's first two letters are the kind the service must have: "mpFollow" gives "mp", so
    // asking it for a service of kind "mc" answers kNotFound, just as an unknown id does.
    const std::string kind = topic.substr(0, 2);
    std::lock_guard<std::mutex> guard(lock_);
    const auto service = services_.find(request->starttime());
    if (service == services_.end() || service->second.kind != kind) return replyOf(kNotFound);
    auto& followed = users_[userId].followed;
    vexaro::MPFollowOutput answer;
    // The capital F matters: the topics are "mcUnFollow" and "mpUnFollow". Every other topic
    // routed here is a follow.
    if (contains(topic, "UnFollow")) {
        // Unfollowing a service that was not followed also succeeds. The answer then lists no
        // service, whereas a follow returns the one just added.
        followed.erase(service->first);
    } else {
        followed.insert(service->first);
        fill(answer.add_info(), followedCopy(service->second));
    }
    return replyOf(0, answer.SerializeAsString());
}

// Compares the client's copy with the server's by two values: the digest changes when services are
// added or removed, and the newest update time when one is updated later than the rest.
AccountService::Reply AccountService::pullFollowed(const std::string& userId, const std::string& payload) {
    const auto request = decode<vexaro::GetQNupTokenOutput>(payload);
    if (!request) return replyOf(kBadRequest);
    std::lock_guard<std::mutex> guard(lock_);
    std::set<std::string> ids;
    std::vector<PublicService> followed;
    int64_t newest = 0;
    for (const auto& id : users_[userId].followed) {
        const auto service = services_.find(id);
        // A followed id without a service is left out of the digest as well as the list, so both
        // describe the same services.
        if (service == services_.end()) continue;
        ids.insert(id);
        followed.push_back(followedCopy(service->second));
        newest = std::max(newest, service->second.updateTime);
    }
    // Pointers are taken only once the vector is complete, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    std::vector<const PublicService*> list;
    for (const auto& service : followed) list.push_back(&service);
    // The client's copy is current when it names the same services with the same newest update.
    if (request->token() == digestOf(ids) && request->deadline() == newest) return replyOf(0, encodedList({}, 0));
    // Status 1 marks a full list that replaces the client's; the status 0 above comes with no
    // services and means that nothing changed.
    return replyOf(0, encodedList(list, 1));
}

AccountService::Reply AccountService::search(const std::string& userId, const std::string& payload) const {
    const auto request = decode<vexaro::DownUserExtendOutput>(payload);
    if (!request) return replyOf(kBadRequest);
    // Bits 1 and 2 choose app public services ("mc") and public services ("mp"); bits 4 and 8
    // ask for an exact id or name, bits 16 and 32 for a keyword within them.
    const int code = request->nothing();
    // Code 5 is 1 + 4, an exact match among "mc" services; code 18 is 2 + 16, a keyword among "mp"
    // ones. A code with neither bit 1 nor 2 selects no kind and is refused.
    const bool wantMc = (code & 1) != 0;
    const bool wantMp = (code & 2) != 0;
    // 12 is 4 + 8. Either bit compares the key with both id and name, and without them the search
    // is by keyword, whether or not bit 16 or 32 is set.
    const bool exact = (code & 12) != 0;
    if (!wantMc && !wantMp) return replyOf(kBadRequest);
    // An empty key is allowed: as a keyword it is contained in every text, so the search returns
    // all services of the chosen kinds.
    const std::string& key = request->info();
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    const std::set<std::string> none;
    // Both branches are const sets, so this binds a reference without a copy; the empty set needs
    // a name of its own to outlive the expression. Using find instead of [] keeps a search from
    // creating state for the user.
    const auto& followed = user == users_.end() ? none : user->second.followed;
    // Every service that matches, followed or not; the followed ones say so in their settings.
    std::vector<PublicService> found;
    for (const auto& [id, service] : services_) {
        // A kind other than "mc" is governed by the "mp" bit.
        if (!(service.kind == "mc" ? wantMc : wantMp)) continue;
        const bool match =
            exact ? (key == id || key == service.name) : (contains(id, key) || contains(service.name, key));
        if (!match) continue;
        found.push_back(followed.count(id) != 0 ? followedCopy(service) : service);
    }
    std::vector<const PublicService*> list;
    for (const auto& service : found) list.push_back(&service);
    // A search sends its results with status 0, so here, unlike in a pull, 0 does not mean an
    // empty list.
    return replyOf(0, encodedList(list, 0));
}

// Looks in userInfo_, which setUser fills, and not in users_: a user known only by follows or
// blocks answers kNotFound.
AccountService::Reply AccountService::userInfoAnswer(const std::string& targetId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = userInfo_.find(targetId);
    if (user == userInfo_.end()) return replyOf(kNotFound);
    vexaro::GetUserInfoOutput answer;
    answer.set_userid(targetId);
    answer.set_username(user->second.name);
    answer.set_userportrait(user->second.portraitUrl);
    return replyOf(0, answer.SerializeAsString());
}

AccountService::Reply AccountService::userData(const std::string& topic, const std::string& userId,
                                               const std::string& payload) {
    if (topic == "GuExtend") {
        if (!decode<vexaro::DownUserExtendOutput>(payload)) return replyOf(kBadRequest);
        std::lock_guard<std::mutex> guard(lock_);
        vexaro::DownUserExtendOutput answer;
        answer.set_nothing(0);
        // The info field is set once data was stored, even if that data was empty; before that it
        // stays unset.
        if (const auto& data = users_[userId].userData) answer.set_info(*data);
        return replyOf(0, answer.SerializeAsString());
    }
    if (topic == "upUExt") {
        const auto request = decode<vexaro::GetUserInfoOutput>(payload);
        if (!request || request->userid().empty()) return replyOf(kBadRequest);
        std::lock_guard<std::mutex> guard(lock_);
        // The details are kept for the page that asked; the user's own name stays. The token
        // is new at every upload and tells nothing of the user.
        auto& state = users_[userId];
        // Only the latest upload is kept. The userid in the request is what the client sent, while
        // the entry belongs to the session's user.
        state.uploaded = UploadedDetails{request->userid(), request->username()};
        vexaro::AddUnpushPeriodInput answer;
        // The counter goes into the hash, so repeating the same upload gives a new token. The line
        // breaks keep the parts apart: "ab" with "c" and "a" with "bc" do not join to the same
        // text.
        answer.set_starttime("upu-" + md5Hex(userId + "\n" + request->userid() + "\n" + request->username() +
                                             "\n" + std::to_string(++state.uploadCount)));
        return replyOf(0, answer.SerializeAsString());
    }
    // The two topics left, SuExtend and ssoToken, share this request type. SuExtend accepts an
    // empty text and stores it, so the check for emptiness comes only after its branch.
    const auto request = decode<vexaro::AddUnpushPeriodInput>(payload);
    if (!request) return replyOf(kBadRequest);
    std::lock_guard<std::mutex> guard(lock_);
    auto& state = users_[userId];
    if (topic == "SuExtend") {
        state.userData = request->starttime();
        return replyOf(0);
    }
    // "ssoToken": a sign-on token for the name, different at every request.
    if (request->starttime().empty()) return replyOf(kBadRequest);
    vexaro::AddUnpushPeriodInput answer;
    // Counts separately from the uploads, so one kind of token does not advance the other.
    answer.set_starttime(
        "sso-" + md5Hex(userId + "\n" + request->starttime() + "\n" + std::to_string(++state.ssoCount)));
    return replyOf(0, answer.SerializeAsString());
}

// Takes no lock, as its callers already hold it. The pointers must stay valid until it returns.
std::string AccountService::encodedList(const std::vector<const PublicService*>& services, int status) const {
    vexaro::PullMpOutput answer;
    answer.set_status(status);
    for (const auto* service : services) fill(answer.add_info(), *service);
    return answer.SerializeAsString();
}

// The getters from here on use find instead of [], so asking about an unknown user returns an
// empty result and adds no entry. They return copies, which stay valid after the lock is released.
std::optional<AccountService::UploadedDetails> AccountService::uploadedDetailsOf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    return user == users_.end() ? std::nullopt : user->second.uploaded;
}

std::vector<std::string> AccountService::blacklistOf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    return user == users_.end() ? std::vector<std::string>() : user->second.blacklist;
}

std::set<std::string> AccountService::followedBy(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    return user == users_.end() ? std::set<std::string>() : user->second.followed;
}

// Reads the set that pushBlocking and blockPush write; an unknown user has nothing blocked.
bool AccountService::pushBlocked(const std::string& userId, bool groupLike,
                                 const std::string& targetId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    if (user == users_.end()) return false;
    const auto& blocked = groupLike ? user->second.blockedGroup : user->second.blockedPrivate;
    return blocked.count(targetId) != 0;
}

// No value means that nothing was ever stored, which differs from a stored empty text.
std::optional<std::string> AccountService::userDataOf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = users_.find(userId);
    return user == users_.end() ? std::nullopt : user->second.userData;
}

std::optional<AccountService::UserInfo> AccountService::userInfo(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto user = userInfo_.find(userId);
    if (user == userInfo_.end()) return std::nullopt;
    return user->second;
}

// The set is sorted, so the order of following does not matter: "kqx-news" and "kqx-jobs" always
// join to "kqx-jobskqx-news" before hashing. A client must join its ids in the same way, without
// separators, for pullFollowed to find its copy current. No ids give an empty string instead of a
// hash.
std::string AccountService::digestOf(const std::set<std::string>& serviceIds) {
    std::string joined;
    for (const auto& id : serviceIds) joined += id;
    return joined.empty() ? std::string() : md5Hex(joined);
}

}  // namespace sandbox
