#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "sandbox/BackendServer.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// Points the app's settings at a file in the test's sandbox folder holding `values`; the
// override goes away with the object.
class SettingsOverride {
  public:
    explicit SettingsOverride(const nlohmann::json& values) {
        path_ = sandboxHome() + "/settings-override.json";
        std::ofstream(path_) << values.dump();
        setenv("KQX_SETTINGS", path_.c_str(), 1);
        base::Settings::reload();
    }
    ~SettingsOverride() {
        unsetenv("KQX_SETTINGS");
        base::Settings::reload();
    }
    SettingsOverride(const SettingsOverride&) = delete;
    SettingsOverride& operator=(const SettingsOverride&) = delete;

  private:
    std::string path_;
};

// The loopback backend with the app's four service roots pointed at it.
class BackendTestServer {
  public:
    BackendTestServer() : server_(sandbox::BackendServer::Options{}), port_(server_.start()) {
        settings_.emplace(nlohmann::json{
            {"backend.centerRoot", server_.root(sandbox::Service::Center)},
            {"backend.communityRoot", server_.root(sandbox::Service::Community)},
            {"backend.homeRoot", server_.root(sandbox::Service::Home)},
            {"backend.contactsRoot", server_.root(sandbox::Service::Contacts)},
        });
    }

    sandbox::BackendServer& operator*() { return server_; }
    sandbox::BackendServer* operator->() { return &server_; }
    [[nodiscard]] int port() const { return port_; }

  private:
    sandbox::BackendServer server_;
    int port_;
    std::optional<SettingsOverride> settings_;
};

}  // namespace kqx::testing
