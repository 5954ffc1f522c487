/*
 * Keeps the facade's texts, signed-in user, chatroom list and delegates behind a single mutex.
 * Each accessor locks, copies the value or pointer out and unlocks, so callers work on a snapshot
 * and hold no lock while using it. The mutex is not recursive: a method that holds it reads the
 * fields directly and must not call another accessor. Token and chatroom list change together,
 * since a list exists only for a login.
 */
#include "im/client/VXIMClientState.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXWatchKitStatusDelegate.h"

std::optional<std::string> VXIMClientState::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void VXIMClientState::setAppKey(std::optional<std::string> key) {
    std::lock_guard lock(mutex_);
    appKey_ = std::move(key);
}

std::optional<std::string> VXIMClientState::currentToken() const {
    std::lock_guard lock(mutex_);
    return currentToken_;
}

void VXIMClientState::setCurrentToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    // Tests the token before the next line moves it away. Both fields change under one lock, so no
    // reader sees a new token beside the rooms of the previous login.
    chatRoomList_ = token ? std::optional<std::set<std::string>>(std::set<std::string>{}) : std::nullopt;
    currentToken_ = std::move(token);
}

std::optional<std::set<std::string>> VXIMClientState::chatRoomList() const {
    std::lock_guard lock(mutex_);
    return chatRoomList_;
}

void VXIMClientState::setChatRoomList(std::optional<std::set<std::string>> list) {
    std::lock_guard lock(mutex_);
    chatRoomList_ = std::move(list);
}

bool VXIMClientState::addChatRoom(const std::string& chatRoomId) {
    std::lock_guard lock(mutex_);
    // Without a list there is no login to join for, and the id is not remembered.
    if (!chatRoomList_) return false;
    chatRoomList_->insert(chatRoomId);
    return true;
}

bool VXIMClientState::removeChatRoom(const std::string& chatRoomId) {
    std::lock_guard lock(mutex_);
    // An absent list counts as empty. From the list {a, b}, removing a gives false and then
    // removing b gives true; an id not in the list changes nothing.
    if (!chatRoomList_) return true;
    chatRoomList_->erase(chatRoomId);
    return chatRoomList_->empty();
}

std::string VXIMClientState::deviceId() const {
    std::lock_guard lock(mutex_);
    // An unset id and an empty one look the same here; deviceIdKnown tells them apart.
    return deviceId_.value_or("");
}

void VXIMClientState::setDeviceId(std::string deviceId) {
    std::lock_guard lock(mutex_);
    deviceId_ = std::move(deviceId);
}

bool VXIMClientState::deviceIdKnown() const {
    std::lock_guard lock(mutex_);
    return deviceId_.has_value();
}

std::shared_ptr<VXUserInfo> VXIMClientState::currentUserInfo() const {
    std::lock_guard lock(mutex_);
    return currentUserInfo_;
}

void VXIMClientState::setCurrentUserInfo(std::shared_ptr<VXUserInfo> user) {
    std::lock_guard lock(mutex_);
    currentUserInfo_ = std::move(user);
}

std::optional<std::string> VXIMClientState::currentUserId() const {
    std::lock_guard lock(mutex_);
    // Reads the field directly: calling currentUserInfo here would lock the mutex a second time
    // and deadlock.
    if (!currentUserInfo_) return std::nullopt;
    return currentUserInfo_->userId();
}

std::shared_ptr<VXConnectionStatusChangeDelegate> VXIMClientState::connectionDelegate() const {
    std::lock_guard lock(mutex_);
    // The state holds the delegate weakly. The returned pointer keeps it alive while the caller
    // uses it, and is null once its owner has let go.
    return connectionDelegate_.lock();
}

void VXIMClientState::setConnectionDelegate(std::weak_ptr<VXConnectionStatusChangeDelegate> delegate) {
    std::lock_guard lock(mutex_);
    // Must be read before the move below, which leaves the parameter empty. Setting a null or
    // already expired delegate counts as setting none.
    connectionDelegateSet_ = !delegate.expired();
    connectionDelegate_ = std::move(delegate);
}

bool VXIMClientState::hasConnectionDelegate() const {
    std::lock_guard lock(mutex_);
    return connectionDelegateSet_ && !connectionDelegate_.expired();
}

std::shared_ptr<VXIMClientReceiveMessageDelegate> VXIMClientState::receiveDelegate() const {
    std::lock_guard lock(mutex_);
    return receiveDelegate_.lock();
}

std::any VXIMClientState::receiveDelegateObject() const {
    std::lock_guard lock(mutex_);
    return receiveObject_;
}

void VXIMClientState::setReceiveDelegate(std::weak_ptr<VXIMClientReceiveMessageDelegate> delegate,
                                         std::any object) {
    std::lock_guard lock(mutex_);
    receiveDelegateSet_ = !delegate.expired();
    receiveDelegate_ = std::move(delegate);
    receiveObject_ = std::move(object);
}

bool VXIMClientState::hasReceiveDelegate() const {
    std::lock_guard lock(mutex_);
    // The flag only records that a live delegate was set; the second test notices that it has died
    // since.
    return receiveDelegateSet_ && !receiveDelegate_.expired();
}

std::shared_ptr<VXWatchKitStatusDelegate> VXIMClientState::watchKitStatusDelegate() const {
    std::lock_guard lock(mutex_);
    // Unlike the other two delegates this one is owned: it lives until it is replaced or the
    // values are reset.
    return watchKitStatusDelegate_;
}

void VXIMClientState::setWatchKitStatusDelegate(std::shared_ptr<VXWatchKitStatusDelegate> delegate) {
    std::lock_guard lock(mutex_);
    watchKitStatusDelegate_ = std::move(delegate);
}

void VXIMClientState::resetValues() {
    // Touches the timers and the background task id, so it belongs on the main thread.
    lastConnectionStatus = VXConnectionStatusUnconnected;
    sdkRunningMode = 0;
    suspended = false;
    reachability.reset();
    suspendTimer.reset();
    endBackgroundTimer.reset();
    retryTimer.reset();
    connectTimer.reset();
    chatRoomHeartBeatTimer.reset();
    retryCount = 0;
    backgroundTaskId = 0;
    // Locked only now, so the timers and the monitor above are released without the mutex held.
    std::lock_guard lock(mutex_);
    appKey_.reset();
    currentToken_.reset();
    chatRoomList_.reset();
    deviceId_.reset();
    currentUserInfo_.reset();
    connectionDelegate_.reset();
    connectionDelegateSet_ = false;
    receiveDelegate_.reset();
    receiveDelegateSet_ = false;
    receiveObject_.reset();
    watchKitStatusDelegate_.reset();
}
