#pragma once

#include <functional>
#include <memory>
#include <string>

// The library's second singleton: the listener adapters reach the facade's internal
// operations through it (retry schedule, connect timer, token).
class VXIMInternalClient {
  public:
    static VXIMInternalClient& sharedVXIMInternalClient();

    void startRetry();
    void stopRetry();
    void clearConnectTimer();
    void clearCurrentToken();

    VXIMInternalClient(const VXIMInternalClient&) = delete;
    VXIMInternalClient& operator=(const VXIMInternalClient&) = delete;

  private:
    VXIMInternalClient() = default;
};
