#pragma once

#include <memory>
#include <string>

#include "platform/net/Reachability.h"

namespace net {

// A monitor of the internet connection's reachability owned by one component: it posts every
// change under the notification name its owner gives, with the monitor itself as the object
// and {"status": int} as user info, on the main thread. Driven by Reachability::shared(), so
// a test moves every monitor with Reachability::setStatusForTesting.
class ReachabilityMonitor {
  public:
    static std::shared_ptr<ReachabilityMonitor> forInternetConnection(std::string notificationName);
    ~ReachabilityMonitor();

    [[nodiscard]] NetworkStatus currentReachabilityStatus() const;
    [[nodiscard]] const std::string& notificationName() const { return notificationName_; }

    // On the main thread. Starting twice changes nothing.
    void startNotifier();
    void stopNotifier();
    [[nodiscard]] bool isNotifying() const { return notifying_; }

    // The live monitor that was posted as a notification's object, or null (the object may
    // be anything else, or a monitor that is gone).
    [[nodiscard]] static std::shared_ptr<ReachabilityMonitor> fromObject(const void* object);

    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

  private:
    explicit ReachabilityMonitor(std::string notificationName);
    std::string notificationName_;
    bool notifying_ = false;
    std::weak_ptr<ReachabilityMonitor> self_;
};

}  // namespace net
