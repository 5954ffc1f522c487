#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/GroupModel.h"
#include "Classes/Messaging/UserModel.h"

// The app's user and group information provider for the messaging kit, and the one place
// that connects the signed-in account to the messaging service. Process-wide; the foundation
// reaches it as its KQChatService, installed at start-up.
//
// Its two caches (users and groups by id) are added to or overwritten, not emptied on sign-out:
// the same user signing in again keeps them. Connecting another user empties them first, so
// that one account's entries (a group's owner rights) never stand for the next. They are read
// on the kit's threads and written on the main queue and the kit's connect thread, so every
// access holds the provider's lock; no lock is held while the kit or a completion is called.
class ChatDataSource : public KQChatService {
  public:
    static constexpr const char* kConnectFailedTitle = "提示";
    static constexpr const char* kConnectFailedMessage = "聊天模块连接失败,您可能无法正常的使用聊天模块";
    static constexpr const char* kConnectFailedButton = "知道了";

    // The two customer-service users every reload of the friends caches, under one name and
    // the portrait file of the app's resources.
    static constexpr const char* kCustomerServiceId = "KEFU1444965268074";
    static constexpr const char* kAppCustomerServiceId = "HRHI0732657834317";
    static constexpr const char* kCustomerServiceName = "桥小宝";
    static constexpr const char* kCustomerServicePortrait = "portrait_kefu.png";

    static ChatDataSource& shareInstance();
    // The same object as a shared pointer, for the kit, which holds its data sources weakly.
    static const std::shared_ptr<ChatDataSource>& sharedPointer();

    // Connects the kit with the account's messaging token unless it is a visitor account; a
    // failed connect (an error or a refused token) shows kConnectFailedMessage once, on the
    // main queue. Nothing retries the connection from here. A connect reloads the groups, then
    // the friends. Connecting a user other than the one the caches hold empties them first.
    void connectWithAccount(const KQAccount& account) override;
    // All groups of the stored account into both group caches: the backend synchronises them
    // with the messaging service, then (whatever the sync's status, not after a transport
    // failure) they come as one page. Groups no longer listed stay.
    void getAllGroupData();
    // All friends of the stored account into both user caches, one page; the customer-service
    // users and the signed-in user are stored first, without waiting for the friends' answer
    // (whose rows replace them). A refused or failed answer changes nothing more.
    void getAllUserData();
    // The signed-in user, as the account describes it, into the user cache and the kit's user
    // cache.
    void updateSelfUserModelWithAccount(const KQAccount& account) override;
    // Stores the group under its GroupId and refreshes the kit's group cache with it.
    void updateChatDataWithGroupModel(const GroupModel& group);

    // The kit's look-ups: the completion runs at once, on the caller's thread, with the cached
    // record (nullptr when the id is not cached). A miss also sends one request for the id to the
    // contacts service; its answer fills the cache and refreshes the kit's cache (unless the
    // caches went to another user meanwhile), and the completion is not called again. Two
    // misses of the same id send two requests.
    void getUserInfoWithUserId(const std::string& userId,
                               std::function<void(std::shared_ptr<VXUserInfo>)> completion) override;
    void getGroupInfoWithGroupId(const std::string& groupId,
                                 std::function<void(std::shared_ptr<VXGroup>)> completion) override;

    // The friend list's answer into both user caches, row by row (a row of an id cached already
    // replaces it); a refused answer changes nothing. Main queue.
    void takeFriends(const nlohmann::json& envelope);

    // Copies of the caches, and their entries one at a time (the screens that load users and
    // groups write here).
    [[nodiscard]] std::map<std::string, UserModel> userInfoDictionary() const;
    [[nodiscard]] std::map<std::string, GroupModel> groupInfoDictionary() const;
    [[nodiscard]] std::optional<UserModel> cachedUser(const std::string& userId) const;
    [[nodiscard]] std::optional<GroupModel> cachedGroup(const std::string& groupId) const;
    void setUser(const UserModel& user);
    void setGroup(const GroupModel& group);

    // The last real account handed to connectWithAccount; nullopt before any.
    [[nodiscard]] std::optional<KQAccount> pendingAccount() const;

  private:
    ChatDataSource() = default;
    void fetchUser(const std::string& userId);
    void fetchGroup(const std::string& groupId);
    // One look-up of the contacts service for the stored account, built on a global queue; found
    // gets the accepted answer's first row on the main queue.
    static void lookUp(const char* action, const char* idHeader, const std::string& id,
                       std::function<void(const nlohmann::json& row)> found);
    // Puts the user into the cache and the kit's user cache.
    void storeUser(const UserModel& user);
    static void showConnectFailed();
    // Whether the caches hold the user's entries: a reload made for another user (one signed out
    // while it ran) must not land in them.
    [[nodiscard]] bool cachesBelongTo(const std::optional<std::string>& userId) const;
    // The file URL of the customer-service portrait; nullopt when the resources lack it.
    static std::optional<std::string> customerServicePortrait();

    mutable std::mutex mutex_;
    std::map<std::string, UserModel> users_;
    std::map<std::string, GroupModel> groups_;
    std::optional<KQAccount> pending_;
    // The user whose entries the caches hold (the last connected); nullopt before any.
    std::optional<std::string> cacheOwner_;
};
