#pragma once

#include <mutex>

#include "im/client/VXIMClient.h"
#include "im/engine/ConnectAckListener.h"

// The engine's answer to a connect, made once with the facade. The facade stores fresh
// handlers in it before every connect and reconnect; an answer uses them at most once.
class VXConnectAckListener : public Vexaro::ConnectAckListener {
  public:
    void OnConnectAck(int status, const char* text) override;

    // Replaces all three handlers.
    void setHandlers(VXIMClient::ConnectSuccess success, VXIMClient::ErrorHandler error,
                     VXIMClient::TokenIncorrect tokenIncorrect);
    // Replaces the success and error handlers; the token-incorrect one stays.
    void setSuccessAndError(VXIMClient::ConnectSuccess success, VXIMClient::ErrorHandler error);

  private:
    // On the main thread.
    void handleAnswer(int status, const std::string& userId);

    std::mutex mutex_;
    VXIMClient::ConnectSuccess success_;
    VXIMClient::ErrorHandler error_;
    VXIMClient::TokenIncorrect tokenIncorrect_;
};
