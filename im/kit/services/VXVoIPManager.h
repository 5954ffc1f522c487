#pragma once

#include <mutex>
#include <string>

#include "im/kit/services/VXVoipListener.h"

// The front of the signalling client (protocol-stack/Voip): it holds the messaging app key,
// connect token and signed-in user id that the call hub hands it, turns the call screens'
// requests into StartVoip, AcceptVoip and EndVoip with the call's local port, and brings each
// result back through the request's two blocks, on the request's signalling thread (the
// screens move on to the main or the hub's queue themselves). A call start or an acceptance
// keeps the screen from locking, every end request lets it lock again. Thread-safe.
class VXVoIPManager {
  public:
    using DataReceiver = VXVoipListener::DataReceiver;
    using ErrorReceiver = VXVoipListener::ErrorReceiver;

    static VXVoIPManager& sharedVoipManager();

    // Starts nothing, and calls neither block, without a callee or a signed-in user.
    void startVoipWith(const std::string& calleeId, DataReceiver dataRecevier, ErrorReceiver errRecevier);
    // Starts nothing, and calls neither block, without the caller, the session or the relay.
    void acceptVoipWith(const std::string& callerId, const std::string& sessionId,
                        const std::string& remoteIP, int remotePort, int remoteControlPort,
                        DataReceiver dataRecevier, ErrorReceiver errRecevier);
    // Lets the screen lock in any case; sends the end only with the other party and the session.
    void endVoipWith(const std::string& userId, const std::string& sessionId, DataReceiver dataRecevier,
                     ErrorReceiver errRecevier);
    // Ends a call that is no longer the current one (its start's result came after the screen
    // had closed, maybe after a newer call began), with that call's own relay and ports; the
    // current call's state and the screen lock are left as they are. Nothing without the
    // other party and the session.
    void endVoipSessionWith(const std::string& userId, const std::string& sessionId,
                            const std::string& relayIP, int relayPort, int serverPort, int localPort,
                            DataReceiver dataRecevier, ErrorReceiver errRecevier);

    void setCurrentAppKey(const std::string& appKey);
    void setConnectToken(const std::string& token);
    void setCurrentUserId(const std::string& userId);
    [[nodiscard]] std::string currentAppKey() const;
    [[nodiscard]] std::string connectToken() const;
    [[nodiscard]] std::string currentUserId() const;

    VXVoIPManager(const VXVoIPManager&) = delete;
    VXVoIPManager& operator=(const VXVoIPManager&) = delete;

  private:
    VXVoIPManager() = default;
    void reset();
    static void keepScreenAwake(bool awake);

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::string currentAppKey_;
    std::string connectToken_;
    std::string currentUserId_;
};
