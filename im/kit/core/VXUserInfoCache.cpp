#include "im/kit/core/VXUserInfoCache.h"

#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

VXUserInfoCache& VXUserInfoCache::sharedCache() {
    static VXUserInfoCache* instance = [] {
        auto* made = new VXUserInfoCache;
        base::registerReset([made] { made->clearCache(); });
        return made;
    }();
    return *instance;
}

VXUserInfoCache::VXUserInfoCache() : queue_(base::makeSerialQueue("com.vexaro.userInfoQueue")) {}

void VXUserInfoCache::insertOrUpdateUserInfo(std::shared_ptr<VXUserInfo> userInfo, const std::string& userId) {
    if (!userInfo || userId.empty()) return;
    queue_->async([this, userInfo = std::move(userInfo), userId] { cacheUserInfoDictionary_[userId] = userInfo; });
}

void VXUserInfoCache::insertOrUpdateGroupUserInfo(std::shared_ptr<VXUserInfo> userInfo, const std::string& userId,
                                                  const std::string& groupId) {
    if (!userInfo || userId.empty() || groupId.empty()) return;
    queue_->async([this, userInfo = std::move(userInfo), userId, groupId] {
        cacheGroupUserInfoDictionary_[groupId][userId] = userInfo;
    });
}

std::shared_ptr<VXUserInfo> VXUserInfoCache::fetchUserInfo(const std::string& userId) {
    std::shared_ptr<VXUserInfo> found;
    queue_->sync([&] {
        auto it = cacheUserInfoDictionary_.find(userId);
        if (it != cacheUserInfoDictionary_.end()) found = it->second;
    });
    if (!found) {
        if (auto dataSource = VXIM::sharedVXIM().userInfoDataSource()) {
            dataSource->getUserInfoWithUserId(userId, [userId](std::shared_ptr<VXUserInfo> info) {
                if (info && info->userId()) VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(info, userId);
            });
        }
    }
    return found;
}

std::shared_ptr<VXUserInfo> VXUserInfoCache::fetchGroupUserInfo(const std::string& userId, const std::string& groupId) {
    std::shared_ptr<VXUserInfo> found;
    queue_->sync([&] {
        auto group = cacheGroupUserInfoDictionary_.find(groupId);
        if (group == cacheGroupUserInfoDictionary_.end()) return;
        auto it = group->second.find(userId);
        if (it != group->second.end()) found = it->second;
    });
    if (!found) {
        if (auto dataSource = VXIM::sharedVXIM().groupUserInfoDataSource()) {
            dataSource->getUserInfoWithUserId(userId, groupId, [userId, groupId](std::shared_ptr<VXUserInfo> info) {
                if (info && info->userId()) {
                    VXUserInfoCache::sharedCache().insertOrUpdateGroupUserInfo(info, userId, groupId);
                }
            });
        }
    }
    return found;
}

void VXUserInfoCache::clearCache() {
    queue_->sync([this] {
        cacheUserInfoDictionary_.clear();
        cacheGroupUserInfoDictionary_.clear();
    });
}
