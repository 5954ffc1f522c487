#include "im/kit/services/VXVoIPMessageCenter.h"

#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/kit/services/VXVoIPManager.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"

VXVoIPMessageCenter& VXVoIPMessageCenter::sharedInstance() {
    static VXVoIPMessageCenter* instance = [] {
        auto* made = new VXVoIPMessageCenter;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXVoIPMessageCenter::reset() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    token_.clear();
    userId_.clear();
    provider_.reset();
    running_ = false;
    lastLookedUpUserId_.clear();
    lastLookedUpUserInfo_.reset();
}

namespace {

// Stores the value and tells the signalling front, only when it differs from the one kept.
void handOnWhenChanged(std::mutex& mutex, std::string& kept, const std::string& value,
                       void (VXVoIPManager::*setter)(const std::string&)) {
    {
        std::lock_guard lock(mutex);
        if (kept == value) return;
        kept = value;
    }
    (VXVoIPManager::sharedVoipManager().*setter)(value);
}

}  // namespace

void VXVoIPMessageCenter::setCurrentAppKey(const std::string& appKey) {
    handOnWhenChanged(mutex_, appKey_, appKey, &VXVoIPManager::setCurrentAppKey);
}

void VXVoIPMessageCenter::setToken(const std::string& token) {
    handOnWhenChanged(mutex_, token_, token, &VXVoIPManager::setConnectToken);
}

void VXVoIPMessageCenter::setCurrentUserId(const std::string& userId) {
    handOnWhenChanged(mutex_, userId_, userId, &VXVoIPManager::setCurrentUserId);
}

std::string VXVoIPMessageCenter::currentAppKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string VXVoIPMessageCenter::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

std::string VXVoIPMessageCenter::currentUserId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void VXVoIPMessageCenter::registerVoIPMessage() {
    auto& client = VXIMClient::sharedVXIMClient();
    client.registerMessageType<VXVoIPCallMessage>();
    client.registerMessageType<VXVoIPFinishMessage>();
    client.registerMessageType<VXVoIPAcceptMessage>();
}

void VXVoIPMessageCenter::setUserInfoProvider(std::weak_ptr<VXVoIPUserInfoProvider> provider) {
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
}

std::shared_ptr<VXVoIPUserInfoProvider> VXVoIPMessageCenter::userInfoProvider() const {
    std::lock_guard lock(mutex_);
    return provider_.lock();
}

bool VXVoIPMessageCenter::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::string VXVoIPMessageCenter::lastLookedUpUserId() const {
    std::lock_guard lock(mutex_);
    return lastLookedUpUserId_;
}

std::shared_ptr<VXUserInfo> VXVoIPMessageCenter::lastLookedUpUserInfo() const {
    std::lock_guard lock(mutex_);
    return lastLookedUpUserInfo_;
}

void VXVoIPMessageCenter::setRunning(bool running) {
    {
        std::lock_guard lock(mutex_);
        if (running_ == running) return;
        running_ = running;
    }
    base::NotificationCenter::defaultCenter().post(kVoIPRunningStateNotification, std::make_shared<bool>(running));
}

void VXVoIPMessageCenter::lookUp(const std::string& userId, const char* what) {
    {
        std::lock_guard lock(mutex_);
        lastLookedUpUserId_ = userId;
        lastLookedUpUserInfo_.reset();
    }
    std::fprintf(stderr, "voice calls: the %s screen is not part of the app yet; nothing is shown\n", what);
    auto provider = userInfoProvider();
    if (!provider) return;
    provider->getVoIPUserInfoWithUserId(userId, [this, userId](std::shared_ptr<VXUserInfo> info) {
        std::lock_guard lock(mutex_);
        if (lastLookedUpUserId_ == userId) lastLookedUpUserInfo_ = std::move(info);
    });
}

bool VXVoIPMessageCenter::filterAndDispatchVoIPMessage(const std::shared_ptr<VXMessage>& message) {
    if (!message || !message->content) return false;
    // Exactly these classes, not classes derived from them.
    const auto& content = *message->content;
    const auto className = content.contentClass().className;
    if (className == VXVoIPCallMessage::className()) {
        const auto& call = static_cast<const VXVoIPCallMessage&>(content);
        lookUp(call.fromId.value_or(message->senderUserId.value_or("")), "incoming-call");
        return true;
    }
    if (className == VXVoIPAcceptMessage::className()) {
        setRunning(true);
        return true;
    }
    if (className == VXVoIPFinishMessage::className()) {
        setRunning(false);
        return true;
    }
    return false;
}

void VXVoIPMessageCenter::startOutgoingVoIPCallWithCallId(const std::string& calleeId) {
    lookUp(calleeId, "outgoing-call");
}
