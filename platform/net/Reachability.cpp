/*
 * Judges the network status from the machine's interfaces and posts a notification when it
 * changes. A timer on the main run loop calls poll(), which compares currentStatus() with
 * lastSeen_ and queues post() on a difference. A forced status or a replaced interface source
 * takes the place of the real one until reset(). One non-recursive mutex guards the fields, so
 * methods that call each other do so without holding it.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Timer.h"

namespace net {
namespace {

// A change is noticed up to this many seconds late, and one that reverts between two polls goes
// unseen.
constexpr double kPollInterval = 2.0;

// Searching backwards from position 0 tries that position alone, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

Reachability& Reachability::shared() {
    static Reachability* reachability = [] {
        auto* made = new Reachability;
        base::registerReset([] { Reachability::shared().reset(); });
        return made;
    }();
    return *reachability;
}

// The order of the entries does not matter: "rmnet0" with "wlan0" gives Wi-Fi either way round,
// and "lo" with "rmnet0" gives WWAN.
NetworkStatus Reachability::statusForInterfaces(const std::vector<NetworkInterface>& interfaces) {
    bool loopbackOnly = false;
    bool wwan = false;
    for (const auto& interface : interfaces) {
        if (!interface.up || !interface.running || !interface.hasInternetAddress) continue;
        if (interface.loopback) {
            // Means that a loopback was seen. It decides the result only after the loop has found
            // no other usable link.
            loopbackOnly = true;
            continue;
        }
        // A phone prefers Wi-Fi to the cellular link; a wired link counts as Wi-Fi.
        if (startsWith(interface.name, "ww") || startsWith(interface.name, "rmnet")) {
            wwan = true;
        } else {
            return NetworkStatus::ReachableViaWiFi;
        }
    }
    if (wwan) return NetworkStatus::ReachableViaWWAN;
    // A machine with nothing but loopback is the sandbox setting, where every service the
    // app talks to listens on 127.0.0.1: the app must behave as online there.
    if (loopbackOnly) return NetworkStatus::ReachableViaWiFi;
    return NetworkStatus::NotReachable;
}

// An interface with several addresses appears several times. If the list cannot be had, the result
// is empty, which reads as not reachable.
std::vector<NetworkInterface> Reachability::machineInterfaces() {
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return interfaces;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        NetworkInterface interface;
        interface.name = entry->ifa_name ? entry->ifa_name : "";
        interface.up = (entry->ifa_flags & IFF_UP) != 0;
        interface.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        interface.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // getifaddrs() may leave an entry without an address, and such an entry then counts as
        // having none.
        const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        interface.hasInternetAddress = family == AF_INET || family == AF_INET6;
        interfaces.push_back(std::move(interface));
    }
    freeifaddrs(list);
    return interfaces;
}

NetworkStatus Reachability::currentStatus() const {
    std::function<std::vector<NetworkInterface>()> source;
    {
        std::lock_guard lock(mutex_);
        if (forced_) return *forced_;
        // Copied under the lock and called after it is released, so a source may use this object
        // itself without a deadlock.
        source = source_;
    }
    return statusForInterfaces(source ? source() : machineInterfaces());
}

void Reachability::startNotifier() {
    // Asked before locking, because currentStatus() takes the same mutex.
    const NetworkStatus now = currentStatus();
    std::lock_guard lock(mutex_);
    // A running timer keeps its lastSeen_, so a change that has not been polled yet is still
    // reported.
    if (timer_ && timer_->isValid()) return;
    lastSeen_ = now;
    timer_ = base::Timer::scheduledOn(
        base::RunLoop::main(), kPollInterval, true, [](base::Timer&) { Reachability::shared().poll(); },
        base::RunLoopMode::Common);
    // A poll that finds the status unchanged does nothing the screen shows.
    timer_->setHousekeeping(true);
}

void Reachability::stopNotifier() {
    std::shared_ptr<base::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock and invalidated outside it. A second call finds null and does
        // nothing.
        timer.swap(timer_);
    }
    if (timer) timer->invalidate();
}

void Reachability::poll() {
    const NetworkStatus now = currentStatus();
    {
        std::lock_guard lock(mutex_);
        if (now == lastSeen_) return;
        lastSeen_ = now;
    }
    // A change is told from a task of its own, as a housekeeping timer hands on what it finds.
    base::mainQueue().async([now] { Reachability::shared().post(now); });
}

void Reachability::setStatusForTesting(NetworkStatus status) {
    {
        std::lock_guard lock(mutex_);
        forced_ = status;
        // With this set, the next poll sees no difference and does not post the same change again.
        lastSeen_ = status;
    }
    post(status);
}

// Posts nothing itself; a running poll picks up the difference. A forced status still takes
// precedence.
void Reachability::setInterfacesForTesting(std::function<std::vector<NetworkInterface>()> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

void Reachability::post(NetworkStatus status) {
    base::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this,
                                                   {{"status", static_cast<int>(status)}});
}

void Reachability::reset() {
    // Comes before the lock, since stopNotifier() locks the mutex itself.
    stopNotifier();
    std::lock_guard lock(mutex_);
    forced_.reset();
    source_ = nullptr;
    lastSeen_ = NetworkStatus::NotReachable;
}

}  // namespace net
