#pragma once

#include <optional>

#include "sandbox/BackendServer.h"
#include "tests/support/SettingsOverride.h"

namespace kqx::testing {

// The loopback backend of the sandbox, started for the object's lifetime, with the app's
// four service roots pointed at it. Script its answers through -> (handle, handleRaw) and
// read what reached it (requests, lastRequest).
class BackendTestServer {
  public:
    BackendTestServer();
    ~BackendTestServer();
    BackendTestServer(const BackendTestServer&) = delete;
    BackendTestServer& operator=(const BackendTestServer&) = delete;

    sandbox::BackendServer& operator*() { return server_; }
    sandbox::BackendServer* operator->() { return &server_; }
    [[nodiscard]] int port() const { return port_; }

  private:
    sandbox::BackendServer server_;
    int port_;
    std::optional<SettingsOverride> settings_;
};

}  // namespace kqx::testing
