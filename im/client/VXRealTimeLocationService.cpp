/*
 * Keeps one live location share per conversation and decides who may have it. A checked request
 * passes the configuration and, for a discussion, its member count before it reaches the registry;
 * the direct lookup and received sharing messages go to the registry without those checks.
 * Navigation data replaces the configuration and updates the shares already made, while later
 * shares take their settings when they are created. Registry, configuration and listener share one
 * mutex, which is released before discussions are fetched, handlers are called, shares are shut
 * down or messages are delivered.
 */
#include "im/client/VXRealTimeLocationService.h"

#include <algorithm>

#include "im/client/VXDiscussion.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationMessages.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"

VXRealTimeLocationService& VXRealTimeLocationService::sharedService() {
    // Never destroyed: the engine's threads may still hand it messages during exit.
    static auto* instance = [] {
        // The service must be owned by a shared_ptr before observeNaviData runs, because that
        // calls shared_from_this; this is why observing starts here and not in the constructor.
        // The static initializer runs once, even when several threads make the first call
        // together.
        auto* holder = new std::shared_ptr<VXRealTimeLocationService>(
            std::make_shared<VXRealTimeLocationService>(Passkey{}));
        std::shared_ptr<VXRealTimeLocationService> service = *holder;
        base::registerReset([service] { service->reset(); });
        service->observeNaviData();
        return holder;
    }();
    return **instance;
}

VXRealTimeLocationService::VXRealTimeLocationService(Passkey)
    : workQueue_(base::makeSerialQueue("vx_location_share_statemachine_queue")) {}

// The swap empties the registry under the lock and leaves the shares to this call, so shutdown
// runs without mutex_ held. Afterwards checked requests fail with NotConfigured until configure
// runs with sharing on, and the next lookup builds a new share. The receive listener stays
// installed.
void VXRealTimeLocationService::reset() {
    std::map<std::string, std::shared_ptr<VXRealTimeLocation>> shares;
    {
        std::lock_guard lock(mutex_);
        shares.swap(locationShareDictionary_);
        configuration_ = Configuration{};
    }
    for (auto& [key, share] : shares) share->shutdown();
}

std::string VXRealTimeLocationService::registryKey(VXConversationType conversationType, const std::string& targetId) {
    return std::to_string(static_cast<unsigned long>(conversationType)) + targetId;
}

VXRealTimeLocationService::Configuration VXRealTimeLocationService::configuration() const {
    // Returns a copy, so a caller can go through the allowed types without the lock while
    // configure replaces them.
    std::lock_guard lock(mutex_);
    return configuration_;
}

// --- Requests

void VXRealTimeLocationService::getRealTimeLocation(VXConversationType conversationType,
                                                    const std::string& targetId, Success success, Error error) {
    // Holds error by reference, which is enough for the checks made before this call returns. The
    // discussion handlers below run later and take their own copies.
    auto fail = [&error](VXRealTimeLocationErrorCode code) {
        if (error) error(code);
    };
    const Configuration configured = configuration();
    if (!configured.configured) return fail(VXRealTimeLocationErrorNotConfigured);
    const auto& allowed = configured.allowedConversationTypes;
    if (std::find(allowed.begin(), allowed.end(), static_cast<int64_t>(conversationType)) == allowed.end()) {
        return fail(VXRealTimeLocationErrorConversationNotSupported);
    }
    // No maximum means nobody may share: the caller hears so instead of waiting for ever.
    if (configured.maxParticipantsCount < 1) return fail(VXRealTimeLocationErrorExceedMaxParticipants);

    if (conversationType == VXConversationTypeDiscussion) {
        if (targetId.empty()) return fail(VXRealTimeLocationErrorConversationInfoUnavailable);
        // The pending callback does not keep the service alive. The maximum is captured with it,
        // so the count is compared with the limit in force when the request was made, even if
        // configure changes it meanwhile.
        std::weak_ptr<VXRealTimeLocationService> weak = weak_from_this();
        const int64_t maximum = configured.maxParticipantsCount;
        // The stored discussion answers first, so that a known discussion can share offline.
        VXIMClient::sharedVXIMClient().getDiscussion(
            targetId,
            [weak, conversationType, targetId, maximum, success,
             error](const std::shared_ptr<VXDiscussion>& discussion) {
                auto self = weak.lock();
                if (!self) return;
                // The limit is inclusive: with a maximum of 5, a discussion of 5 members gets its
                // share and one of 6 fails. A null discussion is reported with the same code.
                if (!discussion || static_cast<int64_t>(discussion->memberIdList.size()) > maximum) {
                    if (error) error(VXRealTimeLocationErrorExceedMaxParticipants);
                    return;
                }
                if (success) success(self->shareOf(conversationType, targetId));
            },
            [error](int) {
                if (error) error(VXRealTimeLocationErrorConversationInfoUnavailable);
            });
        return;
    }
    if (success) success(shareOf(conversationType, targetId));
}

std::shared_ptr<VXRealTimeLocation> VXRealTimeLocationService::getRealTimeLocation(
    VXConversationType conversationType, const std::string& targetId) {
    return shareOf(conversationType, targetId);
}

std::shared_ptr<VXRealTimeLocation> VXRealTimeLocationService::shareOf(VXConversationType conversationType,
                                                                       const std::string& targetId) {
    const std::string key = registryKey(conversationType, targetId);
    std::lock_guard lock(mutex_);
    // operator[] adds a null entry for a new key, which the branch fills at once. Lookup and
    // creation happen under one lock, so two threads asking for the same conversation get the same
    // share.
    auto& share = locationShareDictionary_[key];
    if (!share) {
        share = VXRealTimeLocation::realTimeLocationWithType(conversationType, targetId, workQueue_);
        // Before the first configure these are the defaults, such as an interval of 0; configure
        // later replaces interval, filter and maximum on the share. The participant timeout is
        // given only here.
        share->setRefreshTimeInterval(configuration_.timeInterval);
        share->setDistanceFilter(configuration_.distanceFilter);
        share->setLocationShareService(weak_from_this());
        share->setParticipantTimeoutSeconds(configuration_.participantTimeoutSec);
        share->setMaxParticipants(configuration_.maxParticipantsCount);
    }
    return share;
}

// --- Configuration

void VXRealTimeLocationService::configure(bool on, std::vector<int64_t> conversationTypes, int64_t maxParticipants,
                                          double refreshInterval, double distanceFilter) {
    {
        std::lock_guard lock(mutex_);
        configuration_.configured = on;
        configuration_.allowedConversationTypes = std::move(conversationTypes);
        configuration_.maxParticipantsCount = maxParticipants;
        configuration_.distanceFilter = distanceFilter;
        configuration_.timeInterval = refreshInterval;
        // These setters run with mutex_ held, and the mutex is not recursive, so they must not
        // call back into a service method that locks it.
        for (auto& [key, share] : locationShareDictionary_) {
            share->setRefreshTimeInterval(refreshInterval);
            share->setDistanceFilter(distanceFilter);
            share->setMaxParticipants(maxParticipants);
        }
    }
    auto& client = VXIMClient::sharedVXIMClient();
    client.registerMessageType<VXRealTimeLocationStartMessage>();
    client.registerMessageType<VXRealTimeLocationQuitMessage>();
    client.registerMessageType<VXRealTimeLocationStatusMessage>();
    client.registerMessageType<VXRealTimeLocationJoinMessage>();
    client.registerMessageType<VXRealTimeLocationEndMessage>();
}

void VXRealTimeLocationService::OnNaviDataRefresh(const std::shared_ptr<const VXNaviDataInfo>& naviData) {
    if (!naviData) return;
    configure(naviData->isOpenLocation, naviData->locationSupportConversationTypes,
              naviData->locationMaxParticipant, static_cast<double>(naviData->locationRefreshInterval),
              kDistanceFilter);
}

void VXRealTimeLocationService::observeNaviData() {
    auto& manager = VXNaviDataManager::sharedInstance();
    std::shared_ptr<VXRealTimeLocationService> self = shared_from_this();
    // Removing first keeps a repeated call from registering the same observer twice.
    manager.removeNaviObserver(self);
    manager.addNaviObserver(self);
}

// --- Receive path

void VXRealTimeLocationService::initWithReceiveMessageListener(VXReceiveMessageListener* listener) {
    {
        // A null listener clears the stored one, after which posted messages are dropped. The lock
        // is released before the listener is called.
        std::lock_guard lock(mutex_);
        receiveMessageListener_ = listener;
    }
    if (listener) listener->setLocationReceiver(shared_from_this());
}

bool VXRealTimeLocationService::onReceived(const std::shared_ptr<VXMessage>& message) {
    if (!message) return false;
    const auto& content = message->content;
    // An end content is not taken here and returns false. True tells the caller that a share has
    // received the message.
    if (!isExactly<VXRealTimeLocationStatusMessage>(content) && !isExactly<VXRealTimeLocationQuitMessage>(content) &&
        !isExactly<VXRealTimeLocationStartMessage>(content) && !isExactly<VXRealTimeLocationJoinMessage>(content)) {
        return false;
    }
    // A message for a conversation without a share creates one, even while sharing is not
    // configured. A missing target id is looked up as empty text.
    auto share = shareOf(static_cast<VXConversationType>(message->conversationType), message->targetId.value_or(""));
    share->onReceiveLocationShareMessage(message);
    return true;
}

void VXRealTimeLocationService::postReceivedMessage(const std::shared_ptr<VXMessage>& message, bool save) {
    VXReceiveMessageListener* listener;
    {
        std::lock_guard lock(mutex_);
        // The pointer is copied under the lock and used later on the global queue, so the listener
        // has to outlive the deliveries already queued, even after another one is installed.
        listener = receiveMessageListener_;
    }
    if (!listener || !message) return;
    base::globalQueue().async([listener, message, save] { VXDeliverLocalMessage(*listener, message, save); });
}

// --- Manager

VXRealTimeLocationManager& VXRealTimeLocationManager::sharedManager() {
    static auto* manager = new VXRealTimeLocationManager;
    return *manager;
}

void VXRealTimeLocationManager::getRealTimeLocationProxy(VXConversationType conversationType,
                                                         const std::string& targetId,
                                                         VXRealTimeLocationService::Success success,
                                                         VXRealTimeLocationService::Error error) {
    // The handlers are moved on, so they run on whichever thread the service answers from.
    VXRealTimeLocationService::sharedService().getRealTimeLocation(conversationType, targetId, std::move(success),
                                                                  std::move(error));
}
