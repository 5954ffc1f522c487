#include "im/kit/core/VXUserInfoLoader.h"

#include <cstdint>

#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXLoaderObservation.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/NotificationCenter.h"

namespace {

void post(const std::string& name, const std::shared_ptr<VXUserInfo>& info, base::UserInfo userInfo = {}) {
    base::NotificationCenter::defaultCenter().post(name, info, std::move(userInfo));
}

}  // namespace

VXUserInfoLoader& VXUserInfoLoader::sharedLoader() {
    static VXUserInfoLoader instance;
    return instance;
}

std::string VXUserInfoLoader::observerHash(const void* observer) {
    return std::to_string(static_cast<long>(reinterpret_cast<std::intptr_t>(observer)));
}

std::shared_ptr<VXUserInfo> VXUserInfoLoader::loadUserInfo(
    const std::string& userId, const std::weak_ptr<VXUserInfoLoaderObserver>& observer) {
    if (userId.empty()) return nullptr;
    if (auto cached = VXUserInfoCache::sharedCache().fetchUserInfo(userId)) return cached;
    const VXUserInfoLoaderObserver* key = observer.lock().get();
    if (!key) return nullptr;

    const std::string hash = observerHash(key);
    auto& center = base::NotificationCenter::defaultCenter();
    const std::string loaded = kUserInfoNotificationLoaded + hash;
    const std::string failed = kUserInfoNotificationLoadFailed + hash;
    center.addObserver(key, loaded,
                       VXLoaderObservation(observer, &VXUserInfoLoaderObserver::userInfoDidLoad));
    center.addObserver(key, failed,
                       VXLoaderObservation(observer, &VXUserInfoLoaderObserver::userInfoFailToLoad));

    if (auto dataSource = VXIM::sharedVXIM().userInfoDataSource()) {
        dataSource->getUserInfoWithUserId(userId, [userId, loaded, failed](std::shared_ptr<VXUserInfo> info) {
            if (info && info->userId()) {
                VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(info, userId);
                post(loaded, info);
            } else {
                post(failed, std::make_shared<VXUserInfo>(userId, std::nullopt, std::nullopt));
            }
        });
    }
    return nullptr;
}

std::shared_ptr<VXUserInfo> VXUserInfoLoader::loadGroupUserInfo(
    const std::string& userId, const std::string& groupId,
    const std::weak_ptr<VXUserInfoLoaderObserver>& observer) {
    if (userId.empty() || groupId.empty()) return nullptr;
    if (auto cached = VXUserInfoCache::sharedCache().fetchGroupUserInfo(userId, groupId)) return cached;
    const VXUserInfoLoaderObserver* key = observer.lock().get();
    if (!key) return nullptr;

    const std::string hash = observerHash(key);
    auto& center = base::NotificationCenter::defaultCenter();
    const std::string loaded = kGroupUserInfoNotificationLoaded + hash;
    const std::string failed = kGroupUserInfoNotificationLoadFailed + hash;
    center.addObserver(key, loaded,
                       VXLoaderObservation(observer, &VXUserInfoLoaderObserver::groupUserInfoDidLoad));
    center.addObserver(key, failed,
                       VXLoaderObservation(observer, &VXUserInfoLoaderObserver::groupUserInfoFailToLoad));

    if (auto dataSource = VXIM::sharedVXIM().groupUserInfoDataSource()) {
        dataSource->getUserInfoWithUserId(
            userId, groupId, [userId, groupId, loaded, failed](std::shared_ptr<VXUserInfo> info) {
                auto& cache = VXUserInfoCache::sharedCache();
                if (info && info->userId()) {
                    cache.insertOrUpdateGroupUserInfo(info, userId, groupId);
                    post(loaded, info, {{"groupId", groupId}});
                } else {
                    // Later look-ups of this member find the nameless placeholder and ask
                    // nobody, until the app refreshes the member or the cache is cleared.
                    auto placeholder = std::make_shared<VXUserInfo>(userId, std::nullopt, std::nullopt);
                    cache.insertOrUpdateGroupUserInfo(placeholder, userId, groupId);
                    post(failed, placeholder, {{"groupId", groupId}});
                }
            });
    }
    return nullptr;
}

void VXUserInfoLoader::removeObserver(const VXUserInfoLoaderObserver* observer) {
    if (!observer) return;
    const std::string hash = observerHash(observer);
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* prefix : {kUserInfoNotificationLoaded, kUserInfoNotificationLoadFailed,
                               kGroupUserInfoNotificationLoaded, kGroupUserInfoNotificationLoadFailed}) {
        center.removeObserver(observer, prefix + hash);
    }
}
