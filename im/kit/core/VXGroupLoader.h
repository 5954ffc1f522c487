#pragma once

#include <memory>
#include <string>

struct VXGroup;

namespace base {
struct Notification;
}

// What a cell hears about the groups it asked the loader for; the notification owns its
// object, the VXGroup (objectAs<VXGroup>()). Called on the data source's thread.
class VXGroupLoaderObserver {
  public:
    virtual ~VXGroupLoaderObserver() = default;
    virtual void groupDidLoad(const base::Notification&) {}
    virtual void groupFailToLoad(const base::Notification&) {}
};

// The group counterpart of VXUserInfoLoader, with "kGroupNotificationLoaded-" and
// "kGroupNotificationLoadFailed-" followed by the observer's hash; it holds its observers
// weakly in the same way.
class VXGroupLoader {
  public:
    static VXGroupLoader& shareInstance();

    std::shared_ptr<VXGroup> loadGroupByGroupId(const std::string& groupId,
                                                const std::weak_ptr<VXGroupLoaderObserver>& observer);
    void removeObserver(const VXGroupLoaderObserver* observer);

    VXGroupLoader(const VXGroupLoader&) = delete;
    VXGroupLoader& operator=(const VXGroupLoader&) = delete;

  private:
    VXGroupLoader() = default;
};

inline constexpr const char* kGroupNotificationLoaded = "kGroupNotificationLoaded-";
inline constexpr const char* kGroupNotificationLoadFailed = "kGroupNotificationLoadFailed-";
