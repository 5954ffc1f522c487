/*
 * Turns user requests, received messages, location fixes and timer ticks into events for a state
 * machine, whose handlers keep the participants and their places, send messages and switch state.
 * Entering a state then starts or stops tracking and the refresh timer, so the handlers rarely do
 * so themselves. Work crosses three queues: state changes on the machine's, device objects on the
 * main queue, observer calls on the work queue. Tasks hopping between queues hold the share
 * strongly until they have run, while callbacks stored in the states, the timer and the start
 * message hold it weakly. The machine must be built and started after construction, because these
 * references need an owning shared_ptr.
 */
#include "im/client/VXRealTimeLocation.h"

#include <algorithm>
#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationMessages.h"
#include "im/client/VXRealTimeLocationService.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "im/client/VXStateMachine.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Date.h"
#include "platform/base/Queue.h"
#include "platform/base/Timer.h"

namespace {

constexpr const char* kMachineName = "vx_location_share_name";

}  // namespace

// Construction takes two steps because weak_from_this() gives an empty pointer inside the
// constructor: states built there would hold a dead reference and ignore their events.
std::shared_ptr<VXRealTimeLocation> VXRealTimeLocation::realTimeLocationWithType(
    VXConversationType conversationType, std::string targetId, std::shared_ptr<base::Queue> workQueue) {
    auto share = std::make_shared<VXRealTimeLocation>(Passkey{}, conversationType, std::move(targetId),
                                                      std::move(workQueue));
    share->initStateMachine();
    return share;
}

VXRealTimeLocation::VXRealTimeLocation(Passkey, VXConversationType conversationType, std::string targetId,
                                       std::shared_ptr<base::Queue> workQueue)
    : conversationType_(conversationType), targetId_(std::move(targetId)), workQueue_(std::move(workQueue)) {}

// The stop methods used elsewhere cannot be called from here: they begin with shared_from_this(),
// which throws once the last owner is gone.
VXRealTimeLocation::~VXRealTimeLocation() {
    // Without the hop: nothing may reach this share any more.
    if (locationManager_) {
        locationManager_->stopTrackingWhenInUse();
        locationManager_.reset();
    }
    if (refreshTimer_) refreshTimer_->invalidate();
}

// Takes the lock because postToService reads the pointer on the machine's queue. It is held weakly
// since the service holds the share, and two strong references would keep both alive.
void VXRealTimeLocation::setLocationShareService(std::weak_ptr<VXRealTimeLocationService> service) {
    std::lock_guard lock(mutex_);
    locationShareService_ = std::move(service);
}

// --- The machine

void VXRealTimeLocation::initStateMachine() {
    // The machine comes first, as makeState hands it to each state.
    stateMachine_ = VXStateMachine::initWithObject(weak_from_this(), kMachineName);
    // All states exist before the machine starts, because a handler may switch to another one at
    // once and states_.at() throws for a missing id.
    for (StateId id : {StateId::Idle, StateId::End, StateId::Incoming, StateId::Outgoing, StateId::Connected}) {
        states_[id] = makeState(id);
    }
    // With end below idle, whatever end declines goes on to idle. That is how a finished share
    // reports idle and can be started again without a further switch.
    states_[StateId::Idle]->addSubState(states_[StateId::End]);
    // Registered in this order, idle first: it is the initial state.
    for (StateId id : {StateId::Idle, StateId::End, StateId::Incoming, StateId::Outgoing, StateId::Connected}) {
        stateMachine_->registerState(states_[id]);
    }
    stateMachine_->start();
}

// Builds one state whose blocks forward to enter() and handle() with the id bound in. They capture
// the share weakly, because the share owns the states and a strong capture would close a cycle.
// Once the share is gone they answer false, meaning not handled.
std::shared_ptr<VXState> VXRealTimeLocation::makeState(StateId id) {
    // A new StateId needs an entry here, in both loops of initStateMachine and in the switches;
    // names.at() throws without one.
    static const std::map<StateId, const char*> names = {{StateId::Idle, kIdleState},
                                                         {StateId::End, kEndState},
                                                         {StateId::Incoming, kIncomingState},
                                                         {StateId::Outgoing, kOutgoingState},
                                                         {StateId::Connected, kConnectedState}};
    std::weak_ptr<VXRealTimeLocation> weak = weak_from_this();
    VXState::EnterBlock enterBlock = [weak, id](VXStateMachine&) {
        auto self = weak.lock();
        return self && self->enter(id);
    };
    // The end state hands every event to idle; its leave declines too, and idle's follows.
    VXState::EventHandlerBlock eventBlock;
    if (id != StateId::End) {
        eventBlock = [weak, id](VXStateMachine&, long event, const std::any& object, const std::any&) {
            auto self = weak.lock();
            return self && self->handle(id, event, object);
        };
    }
    const bool leaveHandled = id != StateId::End;
    VXState::LeaveBlock leaveBlock = [leaveHandled](VXStateMachine&) { return leaveHandled; };
    auto state = VXState::stateWithName(names.at(id), std::move(enterBlock), std::move(eventBlock),
                                        std::move(leaveBlock));
    state->setStateMachine(stateMachine_);
    return state;
}

// Sets up what a state needs whatever state came before. Going from outgoing to connected asks
// again for tracking and the timer, which is harmless because both start methods return early when
// already running. The result tells the machine whether entering is done (true) or the parent
// state should follow (false).
bool VXRealTimeLocation::enter(StateId id) {
    switch (id) {
        case StateId::Idle:
            notifyStatusChange(VXRealTimeLocationStatusIdle);
            return true;
        case StateId::End:
            insertFinishedMessage();
            stopUpdateLocation();
            stopRefreshTimer();
            return false;  // idle's enter reports status 0
        case StateId::Outgoing:
            startUpdateLocation();
            startRefreshTimer();
            notifyStatusChange(VXRealTimeLocationStatusOutgoing);
            return true;
        case StateId::Connected:
            startUpdateLocation();
            startRefreshTimer();
            notifyStatusChange(VXRealTimeLocationStatusConnected);
            // Sent at once so that the newcomer need not wait for the next refresh. Nothing goes
            // out if there is no own fix yet.
            sendLocationMessage();
            return true;
        case StateId::Incoming:
            stopUpdateLocation();
            // Tracking stops but the timer stays: its ticks are what finds silent participants
            // while the own user only watches.
            startRefreshTimer();
            notifyStatusChange(VXRealTimeLocationStatusIncoming);
            return true;
    }
    return true;
}

void VXRealTimeLocation::switchTo(StateId id) {
    stateMachine_->switchTo(states_.at(id));
}

// The result tells the machine whether the event was consumed. The three sharing states consume
// even events they ignore; only idle can decline one.
bool VXRealTimeLocation::handle(StateId id, long event, const std::any& object) {
    switch (id) {
        case StateId::Idle:
        case StateId::End:
            return handleIdle(event, object);
        case StateId::Outgoing:
            handleOutgoing(event, object);
            return true;
        case StateId::Connected:
            handleConnected(event, object);
            return true;
        case StateId::Incoming:
            handleIncoming(event, object);
            return true;
    }
    return true;
}

// Start and join mean the same here, as there is no share to join: both send a start message and
// lead to outgoing.
bool VXRealTimeLocation::handleIdle(long event, const std::any& object) {
    switch (event) {
        case kStart:
        case kJoin:
            sendStartMessage();
            // Added before the switch, so the own user is already listed when the new state
            // begins.
            addParticipant(ownUserId(), true);
            switchTo(StateId::Outgoing);
            return true;
        // This start announces a new share, so it is passed to the service. In the other states a
        // received start is deleted instead, as a share is already running.
        case kReceivedStart:
            postToService(messageOf(object), false);
            [[fallthrough]];
        case kReceivedJoin:
            // Stays idle if the sender is turned away. With the initial maximum of 0, the test 0
            // >= 0 holds and no other user gets in, so the service must set a maximum first.
            if (addParticipant(senderOf(object), true)) switchTo(StateId::Incoming);
            return true;
        // A location alone can open a share, for instance when its start message never arrived.
        // The place is stored without a report; places of others are reported only while the own
        // user shares.
        case kReceivedLocation:
            if (!addParticipant(senderOf(object), true)) return true;
            storeReceivedLocation(object, false);
            switchTo(StateId::Incoming);
            return true;
        // A fix or a tick can still be waiting in the machine's queue when the share ends, because
        // the stop takes effect later on the main queue. Both events just ask for the stop again.
        case kOwnLocation:
            stopUpdateLocation();
            return true;
        case kStartSendFailed:
            // The cast throws std::bad_any_cast on another type, so this event must be raised with
            // exactly an int64_t, as sendStartMessage does.
            notifyStartFailed(std::any_cast<int64_t>(object));
            return true;
        case kRefresh:
            stopRefreshTimer();
            return true;
        default:  // quit, a participant leaving, a location failure: not for idle
            return false;
    }
}

bool VXRealTimeLocation::handleOutgoing(long event, const std::any& object) {
    switch (event) {
        case kQuit:
            sendQuitMessage();
            removeParticipant(ownUserId(), true);
            // Goes to end rather than straight to idle, as only end's enter inserts the finished
            // message and stops tracking and the timer.
            switchTo(StateId::End);
            break;
        // Somebody else started at about the same time. Their start counts as a join to the
        // running share, and its message is deleted.
        case kReceivedStart:
            deleteReceivedMessage(object);
            addParticipant(senderOf(object), true);
            switchTo(StateId::Connected);
            break;
        case kReceivedJoin:
            addParticipant(senderOf(object), true);
            switchTo(StateId::Connected);
            break;
        case kReceivedLocation:
            // The sender has to be added before storing, since storeReceivedLocation drops places
            // of users who are not participants.
            addParticipant(senderOf(object), true);
            storeReceivedLocation(object, true);
            switchTo(StateId::Connected);
            break;
        case kStartSendFailed:
            notifyStartFailed(std::any_cast<int64_t>(object));
            switchTo(StateId::End);
            break;
        default:  // start, join and a participant leaving do nothing here
            handleWhileSharing(event, object);
            break;
    }
    return true;
}

// What outgoing and connected do alike: the own fix is kept and reported, the refresh sends it
// and looks for silent participants, a location error is reported.
void VXRealTimeLocation::handleWhileSharing(long event, const std::any& object) {
    switch (event) {
        case kOwnLocation:
            updateLocation(std::any_cast<device::Location>(object), ownUserId(), true);
            break;
        case kRefresh:
            // Also repeats an unchanged place. Receivers stamp each location on arrival, so the
            // repeats keep this user from timing out there: an interval of 10 s fits a time-out of
            // 15 s, one of 20 s would not.
            sendLocationMessage();
            checkParticipantStatus();
            break;
        case kLocationFailed: {
            auto description = std::any_cast<std::string>(object);
            notifyObservers([description](VXRealTimeLocationObserver& o) { o.onUpdateLocationFailed(description); });
            break;
        }
        default:
            break;
    }
}

// The own user and others share here, so leaving leads to incoming, not to end: the share goes on
// without the own user.
bool VXRealTimeLocation::handleConnected(long event, const std::any& object) {
    switch (event) {
        case kQuit:
            sendQuitMessage();
            removeParticipant(ownUserId(), true);
            switchTo(StateId::Incoming);
            break;
        case kReceivedStart:
            deleteReceivedMessage(object);
            addParticipant(senderOf(object), true);
            sendLocationMessage();
            break;
        case kReceivedJoin:
            addParticipant(senderOf(object), true);
            sendLocationMessage();
            break;
        case kParticipantLeft: {
            removeParticipant(senderOf(object), true);
            auto remaining = getParticipants();
            // With the own user and A listed, A's departure leaves one entry, the own user, and
            // the state falls back to outgoing. With A and B listed, B remains and nothing
            // changes.
            if (remaining.size() == 1 && remaining.front() == ownUserId()) switchTo(StateId::Outgoing);
            break;
        }
        case kReceivedLocation:
            // Only a sender not yet listed is answered. For a known one addParticipant gives
            // false; without that test two devices would answer each other's locations endlessly.
            if (addParticipant(senderOf(object), true)) sendLocationMessage();
            storeReceivedLocation(object, true);
            break;
        // Somebody can join before the start message is known to have failed. The others' share
        // then continues, and only the own user drops out.
        case kStartSendFailed:
            notifyStartFailed(std::any_cast<int64_t>(object));
            removeParticipant(ownUserId(), true);
            switchTo(StateId::Incoming);
            break;
        default:  // start and join do nothing here
            handleWhileSharing(event, object);
            break;
    }
    return true;
}

// Others share and the own user watches. Start and join both enter the running share with a join
// message, so no second start is sent.
bool VXRealTimeLocation::handleIncoming(long event, const std::any& object) {
    switch (event) {
        case kStart:
        case kJoin:
            sendJoinMessage();
            addParticipant(ownUserId(), true);
            switchTo(StateId::Connected);
            break;
        case kReceivedStart:
            deleteReceivedMessage(object);
            addParticipant(senderOf(object), true);
            break;
        case kReceivedJoin:
            addParticipant(senderOf(object), true);
            break;
        case kParticipantLeft:
            removeParticipant(senderOf(object), true);
            // The share ends for this device when the last participant has left or timed out.
            if (participantCount() == 0) switchTo(StateId::End);
            break;
        case kReceivedLocation:
            addParticipant(senderOf(object), true);
            storeReceivedLocation(object, false);
            break;
        // A fix from before tracking stopped: it is kept without telling observers, and the stop
        // is asked for again.
        case kOwnLocation:
            updateLocation(std::any_cast<device::Location>(object), ownUserId(), false);
            stopUpdateLocation();
            break;
        case kStartSendFailed:
            notifyStartFailed(std::any_cast<int64_t>(object));
            break;
        // Nothing is sent on a tick here, only silent participants are looked for.
        case kRefresh:
            checkParticipantStatus();
            break;
        default:  // quit, a location failure: nothing
            break;
    }
    return true;
}

// --- Requests

void VXRealTimeLocation::startRealTimeLocation() {
    // Which message goes out depends on the state when the event runs: a start in idle, a join in
    // incoming, none while already sharing. The same holds for joinRealTimeLocation.
    stateMachine_->onEvent(kStart);
}

void VXRealTimeLocation::joinRealTimeLocation() {
    stateMachine_->onEvent(kJoin);
}

void VXRealTimeLocation::quitRealTimeLocation() {
    stateMachine_->onEvent(kQuit);
}

void VXRealTimeLocation::addRealTimeLocationObserver(std::shared_ptr<VXRealTimeLocationObserver> observer) {
    // notifyObservers dereferences each entry, so a null must not enter the list.
    if (!observer) return;
    // The list has no lock; changing it only on the work queue is what protects it.
    workQueue_->async([self = shared_from_this(), observer = std::move(observer)] {
        auto& list = self->delegateArray_;
        list.erase(std::remove(list.begin(), list.end(), observer), list.end());
        list.push_back(observer);
    });
}

// An observer may still be called after this returns, until the queued removal has run.
void VXRealTimeLocation::removeRealTimeLocationObserver(const std::shared_ptr<VXRealTimeLocationObserver>& observer) {
    workQueue_->async([self = shared_from_this(), observer] {
        auto& list = self->delegateArray_;
        list.erase(std::remove(list.begin(), list.end(), observer), list.end());
    });
}

std::vector<std::string> VXRealTimeLocation::getParticipants() const {
    std::lock_guard lock(mutex_);
    return currentParticipants_;
}

size_t VXRealTimeLocation::participantCount() const {
    std::lock_guard lock(mutex_);
    return currentParticipants_.size();
}

// End counts as idle. The states_ map does not change after initStateMachine, so it is read here
// without the lock.
VXRealTimeLocationStatus VXRealTimeLocation::getStatus() const {
    auto state = stateMachine_->currentState();
    if (state == states_.at(StateId::Incoming)) return VXRealTimeLocationStatusIncoming;
    if (state == states_.at(StateId::Outgoing)) return VXRealTimeLocationStatusOutgoing;
    if (state == states_.at(StateId::Connected)) return VXRealTimeLocationStatusConnected;
    return VXRealTimeLocationStatusIdle;
}

// Gives a copy, or nothing for a user without a known place, such as a participant who has joined
// but not yet sent one.
std::optional<device::Location> VXRealTimeLocation::getLocation(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto found = currentLocations_.find(userId);
    if (found == currentLocations_.end()) return std::nullopt;
    return found->second;
}

// Picks the event by the exact content type. The message travels with the event, so the handlers
// take the sender and the content from it.
void VXRealTimeLocation::onReceiveLocationShareMessage(const std::shared_ptr<VXMessage>& message) {
    if (!message) return;
    const auto& content = message->content;
    if (isExactly<VXRealTimeLocationStatusMessage>(content)) {
        auto status = std::static_pointer_cast<VXRealTimeLocationStatusMessage>(content);
        device::Location received;
        if (status->location) received.coordinate = status->location->coordinate;
        // This device's clock, not the sender's: checkParticipantStatus compares with the same
        // clock, so a wrong clock on the other side cannot make a user look silent or present.
        received.timestamp = base::Date::now();
        status->location = received;
        stateMachine_->onEvent(kReceivedLocation, message);
    } else if (isExactly<VXRealTimeLocationQuitMessage>(content)) {
        stateMachine_->onEvent(kParticipantLeft, message);
    } else if (isExactly<VXRealTimeLocationStartMessage>(content)) {
        stateMachine_->onEvent(kReceivedStart, message);
    } else if (isExactly<VXRealTimeLocationJoinMessage>(content)) {
        stateMachine_->onEvent(kReceivedJoin, message);
    }
}

// --- Participants and locations (machine queue)

std::string VXRealTimeLocation::ownUserId() {
    auto user = VXIMClient::sharedVXIMClient().currentUserInfo();
    return user ? user->userId().value_or("") : "";
}

std::shared_ptr<VXMessage> VXRealTimeLocation::messageOf(const std::any& object) {
    // The pointer form of any_cast gives null on a missing or different object, where the value
    // form would throw.
    const auto* message = std::any_cast<std::shared_ptr<VXMessage>>(&object);
    return message ? *message : nullptr;
}

std::string VXRealTimeLocation::senderOf(const std::any& object) {
    auto message = messageOf(object);
    return message ? message->senderUserId.value_or("") : "";
}

// True only for a user newly added; false for one already listed as well as for one turned away.
// With a maximum of 5 and 5 listed, another user is refused, while the own user would become the
// sixth.
bool VXRealTimeLocation::addParticipant(const std::string& userId, bool notify) {
    const bool own = userId == ownUserId();
    {
        std::lock_guard lock(mutex_);
        if (std::find(currentParticipants_.begin(), currentParticipants_.end(), userId) != currentParticipants_.end()) {
            return false;
        }
        // Other users may join a share without end; only the share's maximum are held. The own
        // user always gets in.
        const int64_t maximum = maxParticipants_.load();
        if (!own && static_cast<int64_t>(currentParticipants_.size()) >= maximum) return false;
        currentParticipants_.push_back(userId);
    }
    if (notify) notifyObservers([userId](VXRealTimeLocationObserver& o) { o.onParticipantsJoin(userId); });
    return true;
}

bool VXRealTimeLocation::removeParticipant(const std::string& userId, bool notify) {
    {
        std::lock_guard lock(mutex_);
        currentParticipants_.erase(std::remove(currentParticipants_.begin(), currentParticipants_.end(), userId),
                                   currentParticipants_.end());
        // The place must go with the participant. checkParticipantStatus walks the places, so one
        // left behind would raise a departure again at each refresh.
        currentLocations_.erase(userId);
    }
    // Also for a user who never took part.
    if (notify) notifyObservers([userId](VXRealTimeLocationObserver& o) { o.onParticipantsQuit(userId); });
    return true;
}

// Replaces the user's previous place without checking that the user takes part; for received
// places storeReceivedLocation does that first.
void VXRealTimeLocation::updateLocation(const device::Location& location, const std::string& userId, bool notify) {
    {
        std::lock_guard lock(mutex_);
        currentLocations_[userId] = location;
    }
    if (notify) {
        notifyObservers([location, userId](VXRealTimeLocationObserver& o) { o.onReceiveLocation(location, userId); });
    }
}

void VXRealTimeLocation::storeReceivedLocation(const std::any& object, bool notify) {
    auto message = messageOf(object);
    auto status = message ? std::dynamic_pointer_cast<VXRealTimeLocationStatusMessage>(message->content) : nullptr;
    if (!status || !status->location) return;
    // Only participants' places are kept: senders turned away as too many hold nothing here.
    {
        std::lock_guard lock(mutex_);
        const std::string sender = message->senderUserId.value_or("");
        if (std::find(currentParticipants_.begin(), currentParticipants_.end(), sender) ==
            currentParticipants_.end())
            return;
    }
    // Called after the lock is released, because updateLocation takes the same non-recursive
    // mutex. The check still holds, since participants change only on the machine's queue, where
    // this runs.
    updateLocation(*status->location, message->senderUserId.value_or(""), notify);
}

// Finds users whose last place is older than the time-out and lets them leave as if they had quit.
// With 15 seconds and a place stamped at 100, a check at 115 keeps the user and one at 116 drops
// them. Users without a stored place are not looked at.
void VXRealTimeLocation::checkParticipantStatus() {
    const double now = base::Date::now().secondsSince1970;
    const std::string me = ownUserId();
    const auto timeout = static_cast<double>(participantTimeoutSeconds());
    std::vector<std::string> silent;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [userId, location] : currentLocations_) {
            if (userId != me && now - location.timestamp.secondsSince1970 > timeout) silent.push_back(userId);
        }
    }
    for (const std::string& userId : silent) {
        auto gone = std::make_shared<VXMessage>();
        gone->senderUserId = userId;
        stateMachine_->onEvent(kParticipantLeft, gone);
    }
}

// --- Messages (machine queue)

void VXRealTimeLocation::sendStartMessage() {
    // The failure callback may come after the share is gone, hence the weak reference. It returns
    // through the machine, so the state at that moment decides what a failure means.
    std::weak_ptr<VXRealTimeLocation> weak = weak_from_this();
    auto message = VXIMClient::sharedVXIMClient().sendMessage(
        conversationType_, targetId_, VXRealTimeLocationStartMessage::messageWithExtra(std::nullopt),
        std::string(kStartPushContent), std::nullopt, [](int64_t) {},
        [weak](int, int64_t messageId) {
            if (auto self = weak.lock()) self->stateMachine_->onEvent(kStartSendFailed, messageId);
        });
    if (!message) return;
    // Marked sent without waiting for the outcome; a failure follows later as kStartSendFailed.
    message->sentStatus = VXSentStatusSent;
    postToService(message, false);
}

// The outcome is ignored. If the join gets lost, the next location does its work, since an
// unlisted sender of a location is added as a participant.
void VXRealTimeLocation::sendJoinMessage() {
    VXIMClient::sharedVXIMClient().sendMessage(conversationType_, targetId_,
                                               VXRealTimeLocationJoinMessage::messageWithExtra(std::nullopt),
                                               std::nullopt, std::nullopt, [](int64_t) {}, [](int, int64_t) {});
}

// The outcome is ignored here too: once no more locations arrive, receivers running this code drop
// the user by time-out.
void VXRealTimeLocation::sendQuitMessage() {
    VXIMClient::sharedVXIMClient().sendMessage(conversationType_, targetId_,
                                               VXRealTimeLocationQuitMessage::messageWithExtra(std::nullopt),
                                               std::nullopt, std::nullopt, [](int64_t) {}, [](int, int64_t) {});
}

// Sends the last own fix as a status message, or gives null and sends nothing before the first
// fix.
std::shared_ptr<VXMessage> VXRealTimeLocation::sendLocationMessage() {
    auto own = getLocation(ownUserId());
    if (!own) return nullptr;
    return VXIMClient::sharedVXIMClient().sendStatusMessage(
        conversationType_, targetId_, VXRealTimeLocationStatusMessage::messageWithLocation(own), [](int64_t) {},
        [](int, int64_t) {});
}

// This note is made locally and never sent to the conversation, so the service is asked to save
// it.
void VXRealTimeLocation::insertFinishedMessage() {
    auto message = VXMessage::initWithType(conversationType_, targetId_, VXMessageDirectionSend, 0,
                                           VXRealTimeLocationEndMessage::messageWithExtra(std::nullopt));
    postToService(message, true);
}

void VXRealTimeLocation::deleteReceivedMessage(const std::any& object) {
    auto message = messageOf(object);
    if (message && message->messageId > 0) VXIMClient::sharedVXIMClient().deleteMessages({message->messageId});
}

// The service is called after the lock is released, so it may call back into the share without a
// deadlock. If the service is gone, the message is dropped.
void VXRealTimeLocation::postToService(const std::shared_ptr<VXMessage>& message, bool save) {
    std::shared_ptr<VXRealTimeLocationService> service;
    {
        std::lock_guard lock(mutex_);
        service = locationShareService_.lock();
    }
    if (service && message) service->postReceivedMessage(message, save);
}

// --- Own location and refresh timer (main queue)

void VXRealTimeLocation::startUpdateLocation() {
    base::mainQueue().async([self = shared_from_this()] {
        // A manager that exists means tracking was already requested. Testing it on the main
        // queue, where it is also set and cleared, needs no lock, and starts and stops take effect
        // in the order they were asked for.
        if (self->locationManager_) return;
        self->locationManager_ = device::LocationManager::create();
        self->locationManager_->setDelegate(self);
        self->locationManager_->setDesiredAccuracy(device::kLocationAccuracyBest);
        self->locationManager_->setDistanceFilter(device::kDistanceFilterNone);
        self->startTrackingLocation();
    });
}

void VXRealTimeLocation::stopUpdateLocation() {
    base::mainQueue().async([self = shared_from_this()] {
        if (!self->locationManager_) return;
        self->stopTrackingLocation();
        self->locationManager_.reset();
    });
}

void VXRealTimeLocation::startTrackingLocation() {
    // Refused or restricted: no updates, no error; the share keeps its state.
    if (locationManager_) locationManager_->startTrackingWhenInUse();
}

void VXRealTimeLocation::stopTrackingLocation() {
    if (locationManager_) locationManager_->stopTrackingWhenInUse();
}

void VXRealTimeLocation::startRefreshTimer() {
    const double interval = refreshTimeInterval();
    // Without the timer, the own place is no longer sent periodically and silent participants are
    // not dropped.
    if (interval < 1) {
        std::fprintf(stderr, "error, refresh timer is not initialized!\n");
        return;
    }
    base::mainQueue().async([self = shared_from_this(), interval] {
        // A running timer keeps the interval it was made with; a changed one counts only after the
        // timer has been stopped and started again.
        if (self->refreshTimer_) return;
        // The share owns the timer, so a strong capture in its repeating block would keep both
        // alive.
        std::weak_ptr<VXRealTimeLocation> weak = self;
        self->refreshTimer_ = base::Timer::scheduled(interval, true, [weak](base::Timer&) {
            if (auto share = weak.lock()) share->stateMachine_->onEvent(kRefresh);
        });
    });
}

void VXRealTimeLocation::stopRefreshTimer() {
    base::mainQueue().async([self = shared_from_this()] {
        if (!self->refreshTimer_) return;
        if (self->refreshTimer_->isValid()) self->refreshTimer_->invalidate();
        self->refreshTimer_.reset();
    });
}

// Releases only the device side. The machine keeps its state, no quit message is sent and
// observers hear nothing.
void VXRealTimeLocation::shutdown() {
    auto stop = [self = shared_from_this()] {
        if (self->locationManager_) {
            self->stopTrackingLocation();
            self->locationManager_.reset();
        }
        if (self->refreshTimer_) self->refreshTimer_->invalidate();
        self->refreshTimer_.reset();
    };
    if (base::mainQueue().isCurrent()) {
        stop();
    } else {
        base::mainQueue().async(stop);
    }
}

void VXRealTimeLocation::didUpdateLocations(device::LocationManager&, const std::vector<device::Location>& locations) {
    // Only the last fix of a batch is used; the test is needed because back() on an empty vector
    // is undefined.
    if (!locations.empty()) stateMachine_->onEvent(kOwnLocation, locations.back());
}

void VXRealTimeLocation::didFailWithError(device::LocationManager&, const device::LocationError& error) {
    stateMachine_->onEvent(kLocationFailed, error.message);
}

void VXRealTimeLocation::didChangeAuthorizationStatus(device::LocationManager&, device::AuthorizationStatus status) {
    // Handled directly rather than as an event, since the manager belongs to this thread. It may
    // already have been dropped by a stop.
    if (locationManager_) locationManager_->followAuthorizationChange(status);
}

// --- Observers (work queue)

void VXRealTimeLocation::notifyObservers(std::function<void(VXRealTimeLocationObserver&)> call) {
    // The list is read when the task runs, not when the change happens, so an observer added in
    // between is called too. Callers capture their arguments by value for the same reason.
    workQueue_->async([self = shared_from_this(), call = std::move(call)] {
        // A copy: an observer may add or remove observers while it is called.
        auto observers = self->delegateArray_;
        for (const auto& observer : observers) call(*observer);
    });
}

// The status is fixed at the moment of the change: a state left within the half second is still
// reported, and getStatus() may by then say something newer. Joins and departures skip this delay,
// so they can reach observers before the status does.
void VXRealTimeLocation::notifyStatusChange(VXRealTimeLocationStatus status) {
    base::mainQueue().asyncAfter(kStatusReportDelay, [self = shared_from_this(), status] {
        self->notifyObservers([status](VXRealTimeLocationObserver& o) { o.onRealTimeLocationStatusChange(status); });
    });
}

// Waits on the main queue, then moves to the work queue for the observers. The id is that of the
// local start message, so an observer can find the one that failed.
void VXRealTimeLocation::notifyStartFailed(int64_t messageId) {
    base::mainQueue().asyncAfter(kStartFailureDelay, [self = shared_from_this(), messageId] {
        self->notifyObservers(
            [messageId](VXRealTimeLocationObserver& o) { o.onStartRealTimeLocationFailed(static_cast<long>(messageId)); });
    });
}
