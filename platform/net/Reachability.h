#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Timer;
}

namespace net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

// Posted on the main thread with object = &Reachability::shared() and userInfo
// {"status": int} when the status changes.
inline const char* const kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// One network interface as the status sees it (one entry per address).
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasInternetAddress = false;  // IPv4 or IPv6
};

// Whether the internet can be reached, judged from the machine's network interfaces.
class Reachability {
  public:
    static Reachability& shared();

    // Thread-safe.
    [[nodiscard]] NetworkStatus currentStatus() const;
    // On the main thread: polls every 2 s of the clock and posts the change notification
    // when the status differs from the last one seen.
    void startNotifier();
    void stopNotifier();

    // Makes the status this until reset, and posts the change notification at once (even
    // when the status is the same, so that a test can drive a handler).
    void setStatusForTesting(NetworkStatus status);
    // Replaces the machine's interfaces as the polls' source, until reset.
    void setInterfacesForTesting(std::function<std::vector<NetworkInterface>()> source);

    [[nodiscard]] static NetworkStatus statusForInterfaces(const std::vector<NetworkInterface>& interfaces);
    [[nodiscard]] static std::vector<NetworkInterface> machineInterfaces();

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

  private:
    Reachability() = default;
    void poll();
    void post(NetworkStatus status);
    void reset();

    mutable std::mutex mutex_;
    std::optional<NetworkStatus> forced_;
    std::function<std::vector<NetworkInterface>()> source_;
    NetworkStatus lastSeen_ = NetworkStatus::NotReachable;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace net
