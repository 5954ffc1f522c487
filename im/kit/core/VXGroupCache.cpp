/*
 * Keeps groups in a map that only blocks on one serial queue touch. Inserts return at once, while
 * a read waits its turn and so sees each insert queued before it. Reading or clearing from that
 * queue itself would wait forever.
 */
#include "im/kit/core/VXGroupCache.h"

#include "im/client/VXGroup.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

VXGroupCache& VXGroupCache::shareInstace() {
    // Never deleted, so queued blocks can hold a bare this.
    static VXGroupCache* instance = [] {
        auto* made = new VXGroupCache;
        base::registerReset([made] { made->clearCache(); });
        return made;
    }();
    return *instance;
}

VXGroupCache::VXGroupCache() : queue_(base::makeSerialQueue("com.vexaro.groupInfoQueue")) {}

void VXGroupCache::insertOrUpdateGroup(std::shared_ptr<VXGroup> group, const std::string& groupId) {
    if (!group || groupId.empty()) return;
    queue_->async([this, group = std::move(group), groupId] { groupDictionary_[groupId] = group; });
}

std::shared_ptr<VXGroup> VXGroupCache::getGroupByGroupId(const std::string& groupId) {
    std::shared_ptr<VXGroup> found;
    queue_->sync([&] {
        auto it = groupDictionary_.find(groupId);
        if (it != groupDictionary_.end()) found = it->second;
    });
    return found;
}

void VXGroupCache::clearCache() {
    queue_->sync([this] { groupDictionary_.clear(); });
}
