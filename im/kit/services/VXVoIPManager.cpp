/*
 * Keeps the app key, connect token and user id under one mutex and passes call requests on to the
 * signalling functions as C strings. The setters have to run first, since a request reads the
 * credentials at the moment it is made. A request checks its ids, then wraps its two blocks in a
 * new listener for the signalling call. Starting, accepting and the ordinary end also switch the
 * idle timer.
 */
#include "im/kit/services/VXVoIPManager.h"

#include "im/kit/services/VXAVLibCaller.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/ui/Application.h"
#include "protocol-stack/Voip/Voip.h"

VXVoIPManager& VXVoIPManager::sharedVoipManager() {
    static VXVoIPManager* instance = [] {
        auto* made = new VXVoIPManager;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXVoIPManager::reset() {
    std::lock_guard lock(mutex_);
    currentAppKey_.clear();
    connectToken_.clear();
    currentUserId_.clear();
}

// A plain flag and not a count: after two starts, a single end lets the screen lock again.
void VXVoIPManager::keepScreenAwake(bool awake) {
    // The application's state belongs to the main thread; the screens ask from their queue.
    base::mainQueue().async([awake] { ui::Application::shared().idleTimerDisabled = awake; });
}

void VXVoIPManager::startVoipWith(const std::string& calleeId, DataReceiver dataRecevier,
                                  ErrorReceiver errRecevier) {
    std::string appKey, token, userId;
    {
        // One lock for all three, so a reset cannot come in between and leave a key with an empty
        // user id. It is released before StartVoip, so no signalling work runs under the mutex.
        std::lock_guard lock(mutex_);
        appKey = currentAppKey_;
        token = connectToken_;
        userId = currentUserId_;
    }
    if (calleeId.empty() || userId.empty()) return;
    auto* listener = new VXVoipListener(std::move(dataRecevier), std::move(errRecevier));
    StartVoip(appKey.c_str(), token.c_str(), userId.c_str(), calleeId.c_str(),
              VXAVLibCaller::sharedAVLibCaller().voipLocalPort(), listener);
    keepScreenAwake(true);
}

void VXVoIPManager::acceptVoipWith(const std::string& callerId, const std::string& sessionId,
                                   const std::string& remoteIP, int remotePort, int remoteControlPort,
                                   DataReceiver dataRecevier, ErrorReceiver errRecevier) {
    if (callerId.empty() || sessionId.empty() || remoteIP.empty()) return;
    auto* listener = new VXVoipListener(std::move(dataRecevier), std::move(errRecevier));
    // The getters return temporaries that live until this statement ends, so their C strings are
    // valid only for the duration of the call.
    AcceptVoip(currentAppKey().c_str(), connectToken().c_str(), sessionId.c_str(), callerId.c_str(),
               remoteIP.c_str(), remotePort, VXAVLibCaller::sharedAVLibCaller().voipLocalPort(),
               remoteControlPort, listener);
    keepScreenAwake(true);
}

void VXVoIPManager::endVoipWith(const std::string& userId, const std::string& sessionId,
                                DataReceiver dataRecevier, ErrorReceiver errRecevier) {
    // Comes before the check: a call that never got a session id leaves at the next line and must
    // not keep the screen awake.
    keepScreenAwake(false);
    if (userId.empty() || sessionId.empty()) return;
    auto* listener = new VXVoipListener(std::move(dataRecevier), std::move(errRecevier));
    EndVoip(currentAppKey().c_str(), sessionId.c_str(), userId.c_str(), listener);
}

void VXVoIPManager::endVoipSessionWith(const std::string& userId, const std::string& sessionId,
                                       const std::string& relayIP, int relayPort, int serverPort,
                                       int localPort, DataReceiver dataRecevier, ErrorReceiver errRecevier) {
    if (userId.empty() || sessionId.empty()) return;
    auto* listener = new VXVoipListener(std::move(dataRecevier), std::move(errRecevier));
    // Relay and ports come from the arguments, not from VXAVLibCaller, whose local port may by now
    // belong to a newer call.
    EndVoipSession(currentAppKey().c_str(), sessionId.c_str(), userId.c_str(), relayIP.c_str(), relayPort,
                   serverPort, localPort, listener);
}

void VXVoIPManager::setCurrentAppKey(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    currentAppKey_ = appKey;
}

void VXVoIPManager::setConnectToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    connectToken_ = token;
}

void VXVoIPManager::setCurrentUserId(const std::string& userId) {
    std::lock_guard lock(mutex_);
    currentUserId_ = userId;
}

// Returns a copy made under the lock; a reference could be read while a setter is changing the
// string.
std::string VXVoIPManager::currentAppKey() const {
    std::lock_guard lock(mutex_);
    return currentAppKey_;
}

std::string VXVoIPManager::connectToken() const {
    std::lock_guard lock(mutex_);
    return connectToken_;
}

std::string VXVoIPManager::currentUserId() const {
    std::lock_guard lock(mutex_);
    return currentUserId_;
}
