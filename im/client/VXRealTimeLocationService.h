#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXNaviDataManager.h"
#include "im/client/VXRealTimeLocation.h"

namespace base {
class Queue;
}

// Why a share could not be had.
enum VXRealTimeLocationErrorCode : long {
    VXRealTimeLocationErrorNotConfigured = 0,              // sharing is not switched on
    VXRealTimeLocationErrorConversationNotSupported = 1,   // not for this conversation type
    VXRealTimeLocationErrorExceedMaxParticipants = 2,      // too many members (or no maximum)
    VXRealTimeLocationErrorConversationInfoUnavailable = 3,  // the discussion could not be fetched
};

// Live location sharing for the process: one share per conversation, made on the first request
// or the first received sharing message and kept for good; the configuration from the
// navigation document (whether sharing is on, for which conversation types, how many members a
// discussion may have, how often a share sends); the receive path's first stop for sharing
// messages; and the way shares show and store messages as if received.
//
// The registry and the configuration are behind one lock: requests, received messages and
// navigation documents may come on any thread at once.
class VXRealTimeLocationService : public VXNaviObserver,
                                  public VXRealTimeLocationReceiveMessageDelegate,
                                  public std::enable_shared_from_this<VXRealTimeLocationService> {
    struct Passkey {};

  public:
    using Success = std::function<void(const std::shared_ptr<VXRealTimeLocationProxy>& proxy)>;
    using Error = std::function<void(VXRealTimeLocationErrorCode code)>;

    // The navigation document's distance filter is not used: shares get this one.
    static constexpr double kDistanceFilter = 50;
    static constexpr long kParticipantTimeoutSeconds = 15;

    static VXRealTimeLocationService& sharedService();
    explicit VXRealTimeLocationService(Passkey);

    // Checks, in order: configured (else 0), the type allowed (else 1), a maximum of at least 1
    // (else 2), for a discussion its member count within the maximum (else 2; 3 when the
    // discussion cannot be fetched; the handlers then run on the engine's thread). Any other
    // type gets its share at once, on the caller's thread. Exactly one handler runs.
    void getRealTimeLocation(VXConversationType conversationType, const std::string& targetId, Success success,
                             Error error);
    // The conversation's share, made on a miss; no checks.
    std::shared_ptr<VXRealTimeLocation> getRealTimeLocation(VXConversationType conversationType,
                                                            const std::string& targetId);

    // Stores the configuration, gives every share the refresh interval and distance filter (a
    // running timer keeps its period until it next starts) and registers the five sharing
    // contents with the facade (also when sharing goes off).
    void configure(bool on, std::vector<int64_t> conversationTypes, int64_t maxParticipants, double refreshInterval,
                   double distanceFilter);
    // Configures from the document; nothing for none.
    void OnNaviDataRefresh(const std::shared_ptr<const VXNaviDataInfo>& naviData) override;
    // Observes the navigation documents (once, however often called).
    void observeNaviData();

    // Installs the service as the listener's first receiver. The listener is not owned.
    void initWithReceiveMessageListener(VXReceiveMessageListener* listener);
    // Takes a start, join, quit or status content (by exact class) for its conversation's share.
    bool onReceived(const std::shared_ptr<VXMessage>& message) override;
    // Shows the message as if received (stored first with save), from the global queue; dropped
    // without a receive listener.
    void postReceivedMessage(const std::shared_ptr<VXMessage>& message, bool save);

    // The queue every share calls its observers on.
    [[nodiscard]] const std::shared_ptr<base::Queue>& workQueue() const { return workQueue_; }

    struct Configuration {
        bool configured = false;
        std::vector<int64_t> allowedConversationTypes;
        int64_t maxParticipantsCount = 0;
        double timeInterval = 0;
        double distanceFilter = 0;
        long participantTimeoutSec = kParticipantTimeoutSeconds;
    };
    [[nodiscard]] Configuration configuration() const;
    // "%lu%@": the type in decimal followed directly by the target id.
    [[nodiscard]] static std::string registryKey(VXConversationType conversationType, const std::string& targetId);

  private:
    std::shared_ptr<VXRealTimeLocation> shareOf(VXConversationType conversationType, const std::string& targetId);
    void reset();

    const std::shared_ptr<base::Queue> workQueue_;
    mutable std::mutex mutex_;  // guards everything below
    Configuration configuration_;
    std::map<std::string, std::shared_ptr<VXRealTimeLocation>> locationShareDictionary_;
    VXReceiveMessageListener* receiveMessageListener_ = nullptr;
};

// The callers' entry to live location sharing.
class VXRealTimeLocationManager {
  public:
    static VXRealTimeLocationManager& sharedManager();
    // As VXRealTimeLocationService::getRealTimeLocation.
    void getRealTimeLocationProxy(VXConversationType conversationType, const std::string& targetId,
                                  VXRealTimeLocationService::Success success, VXRealTimeLocationService::Error error);
};
