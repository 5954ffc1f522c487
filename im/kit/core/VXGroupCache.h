#pragma once

#include <map>
#include <memory>
#include <string>

struct VXGroup;

namespace base {
class Queue;
}

// Groups by group id as the app last gave them. In memory only; a miss asks nobody.
// Inserts are queued on the cache's serial queue, reads and clears wait on it.
class VXGroupCache {
  public:
    static VXGroupCache& shareInstace();

    // Sets the entry; a null group or an empty id is ignored.
    void insertOrUpdateGroup(std::shared_ptr<VXGroup> group, const std::string& groupId);
    std::shared_ptr<VXGroup> getGroupByGroupId(const std::string& groupId);
    void clearCache();

    VXGroupCache(const VXGroupCache&) = delete;
    VXGroupCache& operator=(const VXGroupCache&) = delete;

  private:
    VXGroupCache();

    std::shared_ptr<base::Queue> queue_;
    std::map<std::string, std::shared_ptr<VXGroup>> groupDictionary_;  // touched only on queue_
};
