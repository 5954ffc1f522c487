#pragma once

#include <memory>
#include <string>

class VXUserInfo;

namespace base {
struct Notification;
}

// What a cell hears about the names it asked the loader for. Each notification owns its
// object, the VXUserInfo (objectAs<VXUserInfo>()), so a copy taken to the main queue keeps it;
// the member ones carry {"groupId": std::string} as user info. Called on the thread the app's
// data source answered on: hop to the main queue before touching views.
class VXUserInfoLoaderObserver {
  public:
    virtual ~VXUserInfoLoaderObserver() = default;
    virtual void userInfoDidLoad(const base::Notification&) {}
    virtual void userInfoFailToLoad(const base::Notification&) {}
    virtual void groupUserInfoDidLoad(const base::Notification&) {}
    virtual void groupUserInfoFailToLoad(const base::Notification&) {}
};

// Connects a cell to the app's asynchronous answer: a load returns the cached info at once,
// or nullptr and registers the observer under names of its own ("kUserInfoNotificationLoaded-"
// and siblings, followed by the observer's hash) for the answer. An observer calls
// removeObserver before each new request and before it goes; registrations stay until then.
//
// The loader holds the observer weakly: an answer never reaches an observer that is gone, and
// one that arrives on another thread while the observer's last owner lets go keeps it whole
// until its handler returns (then lets go of it on the main queue). An observer that no
// shared_ptr owns (an expired or empty weak_ptr) gets the cached value and nothing later.
class VXUserInfoLoader {
  public:
    static VXUserInfoLoader& sharedLoader();

    std::shared_ptr<VXUserInfo> loadUserInfo(const std::string& userId,
                                             const std::weak_ptr<VXUserInfoLoaderObserver>& observer);
    std::shared_ptr<VXUserInfo> loadGroupUserInfo(const std::string& userId, const std::string& groupId,
                                                  const std::weak_ptr<VXUserInfoLoaderObserver>& observer);
    // Takes a plain pointer so that an observer's destructor can call it.
    void removeObserver(const VXUserInfoLoaderObserver* observer);

    // The observer's hash as the notification names carry it (a signed decimal).
    static std::string observerHash(const void* observer);

    VXUserInfoLoader(const VXUserInfoLoader&) = delete;
    VXUserInfoLoader& operator=(const VXUserInfoLoader&) = delete;

  private:
    VXUserInfoLoader() = default;
};

inline constexpr const char* kUserInfoNotificationLoaded = "kUserInfoNotificationLoaded-";
inline constexpr const char* kUserInfoNotificationLoadFailed = "kUserInfoNotificationLoadFailed-";
inline constexpr const char* kGroupUserInfoNotificationLoaded = "kGroupUserInfoNotificationLoaded-";
inline constexpr const char* kGroupUserInfoNotificationLoadFailed = "kGroupUserInfoNotificationLoadFailed-";
