#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sandbox/MessagingServer.h"

namespace sandbox {

// One account of an accounts file ("accounts": [{"record": {"UserId", "Token",
// "LoginName", "HeadPortraitPath"}}]); a value that is not text is kept as its JSON.
struct AccountRecord {
    std::string userId;
    std::string imToken;  // the messaging token; empty when the record has none as text
    std::string loginName;
    std::string portraitUrl;
};
// Every account with a user id; empty with `error` set when the file cannot be read.
[[nodiscard]] std::vector<AccountRecord> readAccountRecords(const std::string& accountsFile,
                                                            std::string* error = nullptr);
// Messaging token -> user id of every account with a token.
[[nodiscard]] std::map<std::string, std::string> imTokensOf(const std::vector<AccountRecord>& accounts);

// The messaging service's account-level topics, with the state each user keeps on the
// server: the blacklist ("addBlack", "rmBlack", "blackStat", "getBlack"), push blocking of
// conversations ("blkPPush", "unblkPPush", "qryPPush" and the "...DPush" topics of group-like
// conversations), daily quiet hours ("addUnpush", "delUnpush", "qryUnpush"), public services
// ("mcFollow", "mcUnFollow", "mpFollow", "mpUnFollow", "pullMp", "schMp"), user information
// ("userInf") and user data ("SuExtend", "GuExtend", "upUExt", "ssoToken").
//
// Answers follow the engine's reading of them: a status that is itself the finding (1 listed
// or blocked, 0 not), otherwise 0 with the answer payload. A request that does not decode, or
// is out of range, is refused with kBadRequest; an unknown user or service with kNotFound;
// a request before sign-in with kNotSignedIn. Thread-safe; nothing a client sends is logged.
class AccountService {
  public:
    static constexpr uint16_t kBadRequest = 400;
    static constexpr uint16_t kNotSignedIn = 401;
    static constexpr uint16_t kNotFound = 404;

    struct PublicService {
        std::string id;
        std::string kind;  // "mc" app public service (type 7), "mp" public service (type 8)
        std::string name;
        std::string portraitUrl;
        std::string extra;       // the settings JSON text
        int64_t updateTime = 0;  // milliseconds
    };
    struct UserInfo {
        std::string name;
        std::string portraitUrl;
    };
    // What a public-service page's token request uploaded ("upUExt"): a name and a details text.
    struct UploadedDetails {
        std::string name;
        std::string data;
        bool operator==(const UploadedDetails&) const = default;
    };

    AccountService() = default;
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // The two demo public services ("kqx-news", an app public service, and "kqx-jobs") and the
    // demo accounts' follows of them. Their menus link the demo pages at pagesRoot
    // ("http://host:port" of the backend server, see PublicServicePages.h).
    void addDemoData(const std::string& pagesRoot = "http://127.0.0.1:18080");
    // The name and portrait of every account.
    void addUsers(const std::vector<AccountRecord>& accounts);
    void setUser(const std::string& userId, UserInfo info);
    void addPublicService(PublicService service);
    void follow(const std::string& userId, const std::string& serviceId);
    // The user's pushes of a conversation blocked, as if the user had asked ("blkPPush",
    // "blkDPush" for group-like conversations).
    void blockPush(const std::string& userId, bool groupLike, const std::string& targetId);
    // Ten more services the demo seeker follows, their names beginning with Chinese characters,
    // Latin letters and a digit, one of them global ("KQX客服中心"); portraits of all twelve lie
    // on the file server at filesRoot ("http://host:port") under "mp/<id>.png".
    void addFollowedDemoServices(const std::string& filesRoot);
    // Two services nobody follows, found by a search for "珠宝" beside followed ones; portraits
    // as above.
    void addUnfollowedDemoServices(const std::string& filesRoot);

    // Scripting: every request of the topic is answered with the status (a refusal) until
    // accept() is called for it, for instance "blkPPush" and "unblkPPush" for the push setting.
    void refuse(const std::string& topic, uint16_t status = kBadRequest);
    void accept(const std::string& topic);

    // Routes the topics to this service; the service must outlive the server's connections.
    void install(MessagingServer& server);

    // What a user keeps on the server, for tests.
    [[nodiscard]] std::vector<std::string> blacklistOf(const std::string& userId) const;
    [[nodiscard]] std::set<std::string> followedBy(const std::string& userId) const;
    [[nodiscard]] bool pushBlocked(const std::string& userId, bool groupLike,
                                   const std::string& targetId) const;
    [[nodiscard]] std::optional<std::string> userDataOf(const std::string& userId) const;
    [[nodiscard]] std::optional<UserInfo> userInfo(const std::string& userId) const;
    // The details the user uploaded last, if any.
    [[nodiscard]] std::optional<UploadedDetails> uploadedDetailsOf(const std::string& userId) const;
    // The digest a client sends for its followed services: MD5 hex of the ids sorted and
    // joined, "" when none.
    [[nodiscard]] static std::string digestOf(const std::set<std::string>& serviceIds);

  private:
    struct QuietHours {
        std::string startTime;
        int period = 0;
    };
    struct UserState {
        std::vector<std::string> blacklist;
        std::set<std::string> blockedPrivate;
        std::set<std::string> blockedGroup;
        std::optional<QuietHours> quietHours;
        std::set<std::string> followed;
        std::optional<std::string> userData;
        int ssoCount = 0;
        std::optional<UploadedDetails> uploaded;
        int uploadCount = 0;
    };
    using Reply = MessagingServer::QueryReply;

    Reply blacklist(const std::string& topic, const std::string& userId, const std::string& payload);
    Reply pushBlocking(const std::string& topic, const std::string& userId, const std::string& payload);
    Reply quietHours(const std::string& topic, const std::string& userId, const std::string& payload);
    Reply subscribe(const std::string& topic, const std::string& userId, const std::string& payload);
    Reply pullFollowed(const std::string& userId, const std::string& payload);
    // A found service's settings say whether the searching user follows it ("follow").
    Reply search(const std::string& userId, const std::string& payload) const;
    Reply userInfoAnswer(const std::string& targetId) const;
    Reply userData(const std::string& topic, const std::string& userId, const std::string& payload);
    // Lock held.
    std::string encodedList(const std::vector<const PublicService*>& services, int status) const;

    mutable std::mutex lock_;
    std::map<std::string, UserState> users_;
    std::map<std::string, UserInfo> userInfo_;
    std::map<std::string, PublicService> services_;
    std::map<std::string, uint16_t> refused_;
};

}  // namespace sandbox
