/*
 * Answers from the group cache when it can, and otherwise asks the app's data source and reports
 * through notifications. Their names end in a hash of the observer, so an answer reaches only the
 * one who asked. Whoever registers through a load takes itself off with removeObserver.
 */
#include "im/kit/core/VXGroupLoader.h"

#include "im/client/VXGroup.h"
#include "im/kit/core/VXGroupCache.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXLoaderObservation.h"
#include "im/kit/core/VXUserInfoLoader.h"
#include "platform/base/NotificationCenter.h"

VXGroupLoader& VXGroupLoader::shareInstance() {
    static VXGroupLoader instance;
    return instance;
}

std::shared_ptr<VXGroup> VXGroupLoader::loadGroupByGroupId(
    const std::string& groupId, const std::weak_ptr<VXGroupLoaderObserver>& observer) {
    if (groupId.empty()) return nullptr;
    if (auto cached = VXGroupCache::shareInstace().getGroupByGroupId(groupId)) return cached;
    // Only the address is kept, as the key for registration and removal.
    const VXGroupLoaderObserver* key = observer.lock().get();
    if (!key) return nullptr;

    const std::string hash = VXUserInfoLoader::observerHash(key);
    auto& center = base::NotificationCenter::defaultCenter();
    const std::string loaded = kGroupNotificationLoaded + hash;
    const std::string failed = kGroupNotificationLoadFailed + hash;
    // Registered before the data source is asked, since it may answer within the call itself.
    center.addObserver(key, loaded, VXLoaderObservation(observer, &VXGroupLoaderObserver::groupDidLoad));
    center.addObserver(key, failed, VXLoaderObservation(observer, &VXGroupLoaderObserver::groupFailToLoad));

    if (auto dataSource = VXIM::sharedVXIM().groupInfoDataSource()) {
        dataSource->getGroupInfoWithGroupId(groupId, [groupId, loaded, failed](std::shared_ptr<VXGroup> group) {
            auto& center = base::NotificationCenter::defaultCenter();
            if (group) {
                // Cached before the post, so an observer that loads the group again finds it.
                VXGroupCache::shareInstace().insertOrUpdateGroup(group, groupId);
                center.post(loaded, group);
            } else {
                // The placeholder carries only the id and is not cached, so a later load asks
                // again.
                auto placeholder =
                    std::make_shared<VXGroup>(VXGroup::initWithGroupId(groupId, std::nullopt, std::nullopt));
                center.post(failed, placeholder);
            }
        });
    }
    // Null means the group was not at hand; an answer, if one comes, arrives by notification.
    return nullptr;
}

void VXGroupLoader::removeObserver(const VXGroupLoaderObserver* observer) {
    if (!observer) return;
    const std::string hash = VXUserInfoLoader::observerHash(observer);
    auto& center = base::NotificationCenter::defaultCenter();
    center.removeObserver(observer, kGroupNotificationLoaded + hash);
    center.removeObserver(observer, kGroupNotificationLoadFailed + hash);
}
