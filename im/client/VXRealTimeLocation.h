#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessagingTypes.h"
#include "platform/device/LocationManager.h"

namespace base {
class Queue;
class Timer;
}  // namespace base

class VXMessage;
class VXRealTimeLocationService;
class VXState;
class VXStateMachine;

// Where live location sharing stands in a conversation for the own user.
enum VXRealTimeLocationStatus : long {
    VXRealTimeLocationStatusIdle = 0,
    VXRealTimeLocationStatusIncoming = 1,   // others share, the own user does not
    VXRealTimeLocationStatusOutgoing = 2,   // the own user shares, nobody else yet
    VXRealTimeLocationStatusConnected = 3,  // the own user and at least one other share
};

// Told of a share's changes, always on the service's work queue (never the main queue), in the
// order the observers were added. Every method is optional.
class VXRealTimeLocationObserver {
  public:
    virtual ~VXRealTimeLocationObserver() = default;
    virtual void onRealTimeLocationStatusChange(VXRealTimeLocationStatus status) { (void)status; }
    virtual void onReceiveLocation(const device::Location& location, const std::string& userId) {
        (void)location;
        (void)userId;
    }
    virtual void onParticipantsJoin(const std::string& userId) { (void)userId; }
    virtual void onParticipantsQuit(const std::string& userId) { (void)userId; }
    virtual void onUpdateLocationFailed(const std::string& description) { (void)description; }
    virtual void onStartRealTimeLocationFailed(long messageId) { (void)messageId; }
};

// What callers see of a share. The three requests return at once; their effect follows on the
// share's own queue.
class VXRealTimeLocationProxy {
  public:
    virtual ~VXRealTimeLocationProxy() = default;
    virtual void startRealTimeLocation() = 0;
    virtual void joinRealTimeLocation() = 0;
    virtual void quitRealTimeLocation() = 0;
    // Held strongly; adding an observer again moves it to the end (it is called once).
    virtual void addRealTimeLocationObserver(std::shared_ptr<VXRealTimeLocationObserver> observer) = 0;
    virtual void removeRealTimeLocationObserver(const std::shared_ptr<VXRealTimeLocationObserver>& observer) = 0;
    // The participants now, in order of joining (the own user included while sharing): a copy
    // that later changes leave alone.
    [[nodiscard]] virtual std::vector<std::string> getParticipants() const = 0;
    [[nodiscard]] virtual VXRealTimeLocationStatus getStatus() const = 0;
    [[nodiscard]] virtual std::optional<device::Location> getLocation(const std::string& userId) const = 0;
};

// Live location sharing in one conversation: a five-state machine (idle, end, incoming,
// outgoing, connected) on its own serial queue. While the own user shares, the device's
// location (device::LocationManager) goes to the conversation as a status content at every
// refresh; the share keeps who takes part and where each was last, drops those silent for
// longer than the time-out, and reports every change to its observers.
//
// Events run one after another on the machine's queue, where the participants and locations
// change (under a lock, so that readers on other threads see a whole state). The location
// manager and the refresh timer live on the main queue; observers are called on the service's
// work queue. Made and held by VXRealTimeLocationService.
class VXRealTimeLocation : public VXRealTimeLocationProxy,
                           public device::LocationManagerDelegate,
                           public std::enable_shared_from_this<VXRealTimeLocation> {
    struct Passkey {};

  public:
    // The machine's event codes.
    enum Event : long {
        kStart = 0,
        kJoin = 1,
        kQuit = 2,
        kReceivedStart = 3,      // object: the received VXMessage
        kReceivedJoin = 4,       // object: the received VXMessage
        kParticipantLeft = 5,    // object: the VXMessage (a time-out: only senderUserId set)
        kReceivedLocation = 6,   // object: the received VXMessage
        kOwnLocation = 7,        // object: device::Location
        kStartSendFailed = 8,    // object: int64_t, the start message's local id
        kRefresh = 10,           // no object
        kLocationFailed = 11,    // object: std::string, the error's description
    };

    // The push text of the start content.
    static constexpr const char* kStartPushContent = "你收到一条位置共享消息";
    // Registered names of the states.
    static constexpr const char* kIdleState = "idleState";
    static constexpr const char* kEndState = "endState";
    static constexpr const char* kIncomingState = "incommingState";
    static constexpr const char* kOutgoingState = "onGoingState";
    static constexpr const char* kConnectedState = "connectedState";
    // Seconds between a change and its status report, and before a start failure is reported.
    static constexpr double kStatusReportDelay = 0.5;
    static constexpr double kStartFailureDelay = 0.2;

    // Idle, its machine started; observers are called on workQueue.
    static std::shared_ptr<VXRealTimeLocation> realTimeLocationWithType(VXConversationType conversationType,
                                                                        std::string targetId,
                                                                        std::shared_ptr<base::Queue> workQueue);
    VXRealTimeLocation(Passkey, VXConversationType conversationType, std::string targetId,
                       std::shared_ptr<base::Queue> workQueue);
    ~VXRealTimeLocation() override;

    // --- VXRealTimeLocationProxy
    void startRealTimeLocation() override;
    void joinRealTimeLocation() override;
    void quitRealTimeLocation() override;
    void addRealTimeLocationObserver(std::shared_ptr<VXRealTimeLocationObserver> observer) override;
    void removeRealTimeLocationObserver(const std::shared_ptr<VXRealTimeLocationObserver>& observer) override;
    [[nodiscard]] std::vector<std::string> getParticipants() const override;
    [[nodiscard]] VXRealTimeLocationStatus getStatus() const override;
    [[nodiscard]] std::optional<device::Location> getLocation(const std::string& userId) const override;

    // A received start, join, quit or location content of this conversation (anything else is
    // ignored). A location is stamped with the time of receipt: the time-out counts from there.
    void onReceiveLocationShareMessage(const std::shared_ptr<VXMessage>& message);

    // Set by the service. An interval below 1 second starts no refresh timer.
    void setRefreshTimeInterval(double seconds) { refreshTimeInterval_.store(seconds); }
    [[nodiscard]] double refreshTimeInterval() const { return refreshTimeInterval_.load(); }
    // Kept for the service's sake; the location manager always runs without a distance filter.
    void setDistanceFilter(double metres) { distanceFilter_.store(metres); }
    [[nodiscard]] double distanceFilter() const { return distanceFilter_.load(); }
    void setParticipantTimeoutSeconds(long seconds) { participantTimeoutSec_.store(seconds); }
    // The most participants the share holds, the own user included (the service's configured
    // maximum): other users beyond it are turned away, their places not kept. The own user
    // always gets in.
    void setMaxParticipants(int64_t count) { maxParticipants_.store(count); }
    [[nodiscard]] int64_t maxParticipants() const { return maxParticipants_.load(); }
    [[nodiscard]] long participantTimeoutSeconds() const { return participantTimeoutSec_.load(); }
    void setLocationShareService(std::weak_ptr<VXRealTimeLocationService> service);

    [[nodiscard]] VXConversationType conversationType() const { return conversationType_; }
    [[nodiscard]] const std::string& targetId() const { return targetId_; }
    [[nodiscard]] const std::shared_ptr<VXStateMachine>& stateMachine() const { return stateMachine_; }

    // Stops the location updates and the refresh timer (on the main queue; at once when called
    // there). The service calls it when it lets the share go.
    void shutdown();

    // --- device::LocationManagerDelegate (main thread): each only raises an event.
    void didUpdateLocations(device::LocationManager& manager, const std::vector<device::Location>& locations) override;
    void didFailWithError(device::LocationManager& manager, const device::LocationError& error) override;
    void didChangeAuthorizationStatus(device::LocationManager& manager, device::AuthorizationStatus status) override;

  private:
    enum class StateId { Idle, End, Incoming, Outgoing, Connected };

    void initStateMachine();
    std::shared_ptr<VXState> makeState(StateId id);
    bool enter(StateId id);
    bool handle(StateId id, long event, const std::any& object);
    bool handleIdle(long event, const std::any& object);
    bool handleOutgoing(long event, const std::any& object);
    bool handleConnected(long event, const std::any& object);
    bool handleIncoming(long event, const std::any& object);
    void handleWhileSharing(long event, const std::any& object);
    void switchTo(StateId id);

    [[nodiscard]] static std::string ownUserId();
    [[nodiscard]] static std::string senderOf(const std::any& object);
    [[nodiscard]] static std::shared_ptr<VXMessage> messageOf(const std::any& object);

    // Machine queue.
    bool addParticipant(const std::string& userId, bool notify);
    bool removeParticipant(const std::string& userId, bool notify);
    void updateLocation(const device::Location& location, const std::string& userId, bool notify);
    void storeReceivedLocation(const std::any& object, bool notify);
    [[nodiscard]] size_t participantCount() const;
    void sendStartMessage();
    void sendJoinMessage();
    void sendQuitMessage();
    std::shared_ptr<VXMessage> sendLocationMessage();
    void insertFinishedMessage();
    void deleteReceivedMessage(const std::any& object);
    void postToService(const std::shared_ptr<VXMessage>& message, bool save);
    void checkParticipantStatus();

    // Main queue (the calls hop there).
    void startUpdateLocation();
    void stopUpdateLocation();
    void startTrackingLocation();
    void stopTrackingLocation();
    void startRefreshTimer();
    void stopRefreshTimer();

    // Observers, on the work queue.
    void notifyObservers(std::function<void(VXRealTimeLocationObserver&)> call);
    void notifyStatusChange(VXRealTimeLocationStatus status);
    void notifyStartFailed(int64_t messageId);

    const VXConversationType conversationType_;
    const std::string targetId_;
    const std::shared_ptr<base::Queue> workQueue_;
    std::atomic<double> refreshTimeInterval_{0};
    std::atomic<double> distanceFilter_{0};
    std::atomic<long> participantTimeoutSec_{15};
    std::atomic<int64_t> maxParticipants_{0};

    mutable std::mutex mutex_;  // guards the three below
    std::weak_ptr<VXRealTimeLocationService> locationShareService_;
    std::vector<std::string> currentParticipants_;
    std::map<std::string, device::Location> currentLocations_;

    std::shared_ptr<VXStateMachine> stateMachine_;
    std::map<StateId, std::shared_ptr<VXState>> states_;

    // Work queue only.
    std::vector<std::shared_ptr<VXRealTimeLocationObserver>> delegateArray_;

    // Main queue only.
    std::shared_ptr<device::LocationManager> locationManager_;
    std::shared_ptr<base::Timer> refreshTimer_;
};
