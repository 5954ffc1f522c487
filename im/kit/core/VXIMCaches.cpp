// The facade's side of the kit's user and group caches: the app's refreshes, the signed-in
// user's info and the call hub's look-ups.
#include "im/client/VXGroup.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/NotificationCenter.h"

void VXIM::refreshUserInfoCache(const std::shared_ptr<VXUserInfo>& userInfo, const std::string& userId) {
    if (!userInfo || userId.empty()) return;
    auto& cache = VXUserInfoCache::sharedCache();
    cache.insertOrUpdateUserInfo(userInfo, userId);
    // The read waits for the insert, so observers of the post find the new entry.
    cache.fetchUserInfo(userId);
    base::NotificationCenter::defaultCenter().post(kVXKitUserInfoRefreshedNotification, nullptr,
                                                   {{"userId", userId}});
}

void VXIM::refreshUserInfoCaches(const std::vector<std::pair<std::shared_ptr<VXUserInfo>, std::string>>& users) {
    auto& cache = VXUserInfoCache::sharedCache();
    const std::string* last = nullptr;
    for (const auto& [userInfo, userId] : users) {
        if (!userInfo || userId.empty()) continue;
        cache.insertOrUpdateUserInfo(userInfo, userId);
        last = &userId;
    }
    if (!last) return;
    // The cache's queue is serial: the read of the last waits for every insert before it.
    cache.fetchUserInfo(*last);
    for (const auto& [userInfo, userId] : users) {
        if (!userInfo || userId.empty()) continue;
        base::NotificationCenter::defaultCenter().post(kVXKitUserInfoRefreshedNotification, nullptr,
                                                       {{"userId", userId}});
    }
}

void VXIM::refreshGroupInfoCache(const std::shared_ptr<VXGroup>& group, const std::string& groupId) {
    if (!group || groupId.empty()) return;
    auto& cache = VXGroupCache::shareInstace();
    cache.insertOrUpdateGroup(group, groupId);
    cache.getGroupByGroupId(groupId);
    base::NotificationCenter::defaultCenter().post(kVXKitGroupInfoRefreshedNotification, nullptr,
                                                   {{"groupId", groupId}});
}

void VXIM::refreshGroupUserInfoCache(const std::shared_ptr<VXUserInfo>& userInfo, const std::string& userId,
                                     const std::string& groupId) {
    if (!userInfo || userId.empty() || groupId.empty()) return;
    auto& cache = VXUserInfoCache::sharedCache();
    cache.insertOrUpdateGroupUserInfo(userInfo, userId, groupId);
    cache.fetchGroupUserInfo(userId, groupId);
    base::NotificationCenter::defaultCenter().post(kVXKitGroupUserInfoRefreshedNotification, nullptr,
                                                   {{"userId", userId}, {"groupId", groupId}});
}

void VXIM::clearUserInfoCache() {
    VXUserInfoCache::sharedCache().clearCache();
}

void VXIM::clearGroupInfoCache() {
    VXGroupCache::shareInstace().clearCache();
}

void VXIM::setCurrentUserInfo(const std::shared_ptr<VXUserInfo>& userInfo) {
    if (userInfo && userInfo->userId()) {
        VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(userInfo, *userInfo->userId());
    }
    VXIMClient::sharedVXIMClient().setCurrentUserInfo(userInfo);
}

void VXIM::getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) {
    if (auto cached = VXUserInfoCache::sharedCache().fetchUserInfo(userId)) {
        if (completion) completion(cached);
        return;
    }
    if (auto dataSource = userInfoDataSource()) dataSource->getUserInfoWithUserId(userId, std::move(completion));
}
