#pragma once

#include <map>
#include <memory>
#include <string>

class VXUserInfo;

namespace base {
class Queue;
}

// Names and portraits of users, and of group members per group, as the app last gave them.
// In memory only: entries never expire and go with clearCache or the process.
//
// Inserts are queued on the cache's own serial queue; reads and clears wait on it, so a read
// sees every insert its thread queued before. Safe from any thread but the cache's queue.
class VXUserInfoCache {
  public:
    static VXUserInfoCache& sharedCache();

    // Sets the entry; a null info or an empty id is ignored.
    void insertOrUpdateUserInfo(std::shared_ptr<VXUserInfo> userInfo, const std::string& userId);
    void insertOrUpdateGroupUserInfo(std::shared_ptr<VXUserInfo> userInfo, const std::string& userId,
                                     const std::string& groupId);

    // The cached info, or nullptr. A miss also asks the app's data source, whose answer (an
    // info with an id) is cached under the requested id for the next read.
    std::shared_ptr<VXUserInfo> fetchUserInfo(const std::string& userId);
    std::shared_ptr<VXUserInfo> fetchGroupUserInfo(const std::string& userId, const std::string& groupId);

    void clearCache();

    VXUserInfoCache(const VXUserInfoCache&) = delete;
    VXUserInfoCache& operator=(const VXUserInfoCache&) = delete;

  private:
    VXUserInfoCache();

    std::shared_ptr<base::Queue> queue_;
    // Touched only on queue_.
    std::map<std::string, std::shared_ptr<VXUserInfo>> cacheUserInfoDictionary_;
    std::map<std::string, std::map<std::string, std::shared_ptr<VXUserInfo>>> cacheGroupUserInfoDictionary_;
};
