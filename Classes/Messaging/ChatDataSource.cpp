#include "Classes/Messaging/ChatDataSource.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Bundle.h"
#include "platform/base/Queue.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Reset.h"
#include "platform/ui/AlertView.h"

namespace {

// The first row of a successful answer ("1", compared as text); nullptr otherwise.
const nlohmann::json* firstRow(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) return nullptr;
    auto rows = envelope.find("userInfo");
    if (rows == envelope.end() || !rows->is_array() || rows->empty() || !rows->front().is_object()) return nullptr;
    return &rows->front();
}

using ContactsRequests::kController;
using ContactsRequests::rowsOf;

std::optional<std::string> textOf(const nlohmann::json& row, const std::string& key) {
    if (!row.contains(key)) return std::nullopt;
    return KQBackendRequest::text(row, key);
}

}  // namespace

ChatDataSource& ChatDataSource::shareInstance() {
    return *sharedPointer();
}

const std::shared_ptr<ChatDataSource>& ChatDataSource::sharedPointer() {
    static const auto* instance = [] {
        auto* made = new std::shared_ptr<ChatDataSource>(new ChatDataSource);
        // The caches outlive sign-outs, not a test: each test starts with a provider as at launch.
        base::registerReset([made] {
            std::lock_guard lock((*made)->mutex_);
            (*made)->pending_.reset();
            (*made)->cacheOwner_.reset();
            (*made)->users_.clear();
            (*made)->groups_.clear();
        });
        return made;
    }();
    return *instance;
}

std::optional<KQAccount> ChatDataSource::pendingAccount() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void ChatDataSource::connectWithAccount(const KQAccount& account) {
    if (account.isVisitor()) return;
    {
        std::lock_guard lock(mutex_);
        pending_ = account;
        // Another user's entries would tell this one what that user may do (a group's owner
        // rights) until the reloads replace them: they go first. The same user keeps them.
        if (cacheOwner_ != account.UserId) {
            users_.clear();
            groups_.clear();
            cacheOwner_ = account.UserId;
        }
    }
    // One alert per failed connect, whichever of the kit's failure reports comes (and however
    // many do).
    auto alerted = std::make_shared<std::atomic<bool>>(false);
    auto failed = [alerted] {
        if (alerted->exchange(true)) return;
        base::mainQueue().async([] { showConnectFailed(); });
    };
    VXIM::sharedVXIM().connectWithToken(
        account.Token.value_or(""),
        [](const std::string&) {
            auto& provider = shareInstance();
            provider.getAllGroupData();
            provider.getAllUserData();
        },
        [failed](int) { failed(); }, [failed] { failed(); });
}

void ChatDataSource::getAllGroupData() {
    const auto account = KQAccountTool::account();
    const auto owner = account ? std::optional<std::string>(account->UserId) : std::nullopt;
    KQBackendRequest::post(
        KQService::Contacts, kController, "SyncVexaroChatGroup",
        KQBackendRequest::accountHeaders(account.get()),
        // The sync's status does not matter; that the backend answered does.
        [owner](const nlohmann::json&) {
            // The groups of the account the reload began with, or none: a change of account
            // meanwhile brings a reload of its own.
            const auto stored = KQAccountTool::account();
            if ((stored ? std::optional<std::string>(stored->UserId) : std::nullopt) != owner) return;
            KQPagedList::requestFirstPage(
                ContactsRequests::wholeList("GetMyChatGroup"), {},
                [owner](const nlohmann::json& envelope) {
                    auto& provider = shareInstance();
                    if (!KQBackendRequest::accepted(envelope) || !provider.cachesBelongTo(owner)) return;
                    for (const auto* row : rowsOf(envelope))
                        provider.updateChatDataWithGroupModel(base::recordFromJson<GroupModel>(*row));
                },
                nullptr);
        },
        nullptr);
}

void ChatDataSource::getAllUserData() {
    const auto account = KQAccountTool::account();
    // The customer service and oneself are there whatever the friends' answer brings. They go
    // in before the request leaves: its answer lands on the main queue, and a friend row of the
    // same id (oneself) must replace them, never be replaced by them.
    for (const char* id : {kCustomerServiceId, kAppCustomerServiceId}) {
        UserModel service;
        service.FriendId = id;
        service.FriendName = kCustomerServiceName;
        service.FriendHeadPath = customerServicePortrait();
        storeUser(service);
    }
    if (account) updateSelfUserModelWithAccount(*account);

    const auto owner = account ? std::optional<std::string>(account->UserId) : std::nullopt;
    KQPagedList::requestFirstPage(
        ContactsRequests::wholeList("GetMyGoodFriend"), {.leading = {{"name", ""}}},
        [owner](const nlohmann::json& envelope) {
            auto& provider = shareInstance();
            if (provider.cachesBelongTo(owner)) provider.takeFriends(envelope);
        },
        nullptr);
}

void ChatDataSource::takeFriends(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) return;
    // A friend row of an id already cached (oneself, the customer service) replaces it.
    std::vector<std::pair<std::shared_ptr<VXUserInfo>, std::string>> kitUsers;
    for (const auto* row : rowsOf(envelope)) {
        const auto user = base::recordFromJson<UserModel>(*row);
        if (!user.FriendId) continue;
        setUser(user);
        kitUsers.emplace_back(std::make_shared<VXUserInfo>(user.VXUserInfo()), *user.FriendId);
    }
    VXIM::sharedVXIM().refreshUserInfoCaches(kitUsers);
}

bool ChatDataSource::cachesBelongTo(const std::optional<std::string>& userId) const {
    std::lock_guard lock(mutex_);
    // Before any connect the caches are nobody's in particular (screens of a signed-in user).
    return !cacheOwner_ || cacheOwner_ == userId;
}

std::optional<std::string> ChatDataSource::customerServicePortrait() {
    const auto path = base::Bundle::main().pathForResource(kCustomerServicePortrait);
    if (!path) return std::nullopt;
    return "file://" + std::filesystem::absolute(*path).lexically_normal().string();
}

void ChatDataSource::showConnectFailed() {
    ui::AlertView::make(kConnectFailedTitle, kConnectFailedMessage, {}, kConnectFailedButton)->show();
}

void ChatDataSource::updateSelfUserModelWithAccount(const KQAccount& account) {
    UserModel self;
    self.FriendId = account.UserId;
    self.FriendName = account.LoginName;
    self.FriendHeadPath = account.HeadPortraitPath;
    storeUser(self);
}

void ChatDataSource::storeUser(const UserModel& user) {
    if (!user.FriendId) return;
    setUser(user);
    VXIM::sharedVXIM().refreshUserInfoCache(std::make_shared<VXUserInfo>(user.VXUserInfo()), *user.FriendId);
}

void ChatDataSource::updateChatDataWithGroupModel(const GroupModel& group) {
    if (!group.GroupId) return;
    setGroup(group);
    VXIM::sharedVXIM().refreshGroupInfoCache(std::make_shared<VXGroup>(group.VXGroup()), *group.GroupId);
}

void ChatDataSource::getUserInfoWithUserId(const std::string& userId,
                                           std::function<void(std::shared_ptr<VXUserInfo>)> completion) {
    const auto cached = cachedUser(userId);
    if (!cached) fetchUser(userId);
    if (completion) completion(cached ? std::make_shared<VXUserInfo>(cached->VXUserInfo()) : nullptr);
}

void ChatDataSource::getGroupInfoWithGroupId(const std::string& groupId,
                                             std::function<void(std::shared_ptr<VXGroup>)> completion) {
    const auto cached = cachedGroup(groupId);
    if (!cached) fetchGroup(groupId);
    if (completion) completion(cached ? std::make_shared<VXGroup>(cached->VXGroup()) : nullptr);
}

void ChatDataSource::fetchUser(const std::string& userId) {
    lookUp("GetSingleUserInfo", "clientUserId", userId, [](const nlohmann::json& row) {
        UserModel user;
        user.FriendId = textOf(row, "UserId");
        user.FriendName = textOf(row, "UserName");
        user.FriendHeadPath = textOf(row, "HeadPortraitPath");
        shareInstance().storeUser(user);
    });
}

void ChatDataSource::fetchGroup(const std::string& groupId) {
    lookUp("GetChatGroupInfo", "groupId", groupId, [](const nlohmann::json& row) {
        shareInstance().updateChatDataWithGroupModel(base::recordFromJson<GroupModel>(row));
    });
}

void ChatDataSource::lookUp(const char* action, const char* idHeader, const std::string& id,
                            std::function<void(const nlohmann::json& row)> found) {
    base::globalQueue().async([action, idHeader, id, found = std::move(found)] {
        // The account stored now asks; its answer lands only while the caches are still that
        // user's (a sign-out and another login may come first).
        const auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        headers.emplace_back(idHeader, id);
        const auto owner = account ? std::optional<std::string>(account->UserId) : std::nullopt;
        KQBackendRequest::post(
            KQService::Contacts, kController, action, headers,
            [owner, found](const nlohmann::json& envelope) {
                const nlohmann::json* row = firstRow(envelope);
                if (row && shareInstance().cachesBelongTo(owner)) found(*row);
            },
            nullptr);
    });
}

std::map<std::string, UserModel> ChatDataSource::userInfoDictionary() const {
    std::lock_guard lock(mutex_);
    return users_;
}

std::map<std::string, GroupModel> ChatDataSource::groupInfoDictionary() const {
    std::lock_guard lock(mutex_);
    return groups_;
}

std::optional<UserModel> ChatDataSource::cachedUser(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto found = users_.find(userId);
    if (found == users_.end()) return std::nullopt;
    return found->second;
}

std::optional<GroupModel> ChatDataSource::cachedGroup(const std::string& groupId) const {
    std::lock_guard lock(mutex_);
    auto found = groups_.find(groupId);
    if (found == groups_.end()) return std::nullopt;
    return found->second;
}

void ChatDataSource::setUser(const UserModel& user) {
    if (!user.FriendId) return;
    std::lock_guard lock(mutex_);
    users_[*user.FriendId] = user;
}

void ChatDataSource::setGroup(const GroupModel& group) {
    if (!group.GroupId) return;
    std::lock_guard lock(mutex_);
    groups_[*group.GroupId] = group;
}
