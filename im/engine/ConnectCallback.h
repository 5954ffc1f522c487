#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "im/engine/ICallback.h"
#include "im/engine/ListenerCalls.h"

namespace Vexaro {

class CClient;
class ConnectAckListener;

// The completion of one connection attempt: turns the connection's one result into the
// user's store being opened and every waiting ConnectAckListener being told once. A
// Connect that joins an attempt still in progress adds its listener here.
class ConnectCallback : public ICallback {
  public:
    ConnectCallback(CClient* client, ConnectAckListener* listener);
    ~ConnectCallback() override = default;

    // Keeps a non-empty text as the user id; 1.
    int SetResponseData(const uint8_t* bytes, int length) override;
    void OnResponse(int status, const char* text) override;
    void SetMessageUId(const char* text) override {}

    // Replaces the listeners with this one (none for null).
    void SetListener(ConnectAckListener* listener);
    // Moves the other completion's listeners here; false, moving nothing, once this
    // completion has reported.
    bool Join(ConnectCallback& other);
    [[nodiscard]] bool Reported();
    // The client is going away: listeners still waiting hear 33001 "client uninitialized"
    // now, a report already running is waited for, and nothing is reported afterwards.
    void Abandon();

  private:
    // Marks the calls into the client and the listeners, for Abandon.
    ListenerCalls calls_;
    std::mutex lock_;
    std::vector<ConnectAckListener*> listeners_;
    CClient* client_;
    std::string userId_;
    bool reported_ = false;
};

}  // namespace Vexaro
