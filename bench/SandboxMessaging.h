#pragma once

// The sandbox's messaging and navigation servers on loopback with a fresh app home, for a
// benchmark that connects the client library (or the kit) to them for the whole run. The
// destructor logs out, stops the engine's threads and the servers, and removes the home.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "im/client/VXIMClient.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"

namespace kqx::bench {

class SandboxMessaging {
  public:
    // name: the program's, for the home folder and failures; token signs in as userId.
    SandboxMessaging(std::string name, const std::string& token, const std::string& userId)
        : name_(std::move(name)), server_(ServerOptions(token, userId)) {
        home_ = std::filesystem::temp_directory_path() / (name_ + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_);
        ::setenv("KQX_HOME", home_.c_str(), 1);
        if (server_.start() < 0) fail("messaging server");
        navigation_ = std::make_unique<sandbox::NavigationServer>(
            sandbox::NavigationServer::Options{"127.0.0.1", 0, server_.address(), "127.0.0.1:1"});
        if (navigation_->start() < 0) fail("navigation server");
    }
    ~SandboxMessaging() {
        VXIMClient::sharedVXIMClient().logout();
        Vexaro::ConnectionManager::DisconnectCurrent(4);
        if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
        Vexaro::ConnectionManager::WaitForThreads(60);
        navigation_->stop();
        server_.stop();
        std::filesystem::remove_all(home_);
    }
    SandboxMessaging(const SandboxMessaging&) = delete;
    SandboxMessaging& operator=(const SandboxMessaging&) = delete;

    // Points the engine at the navigation server (after the library's init).
    void pointEngineHere() const { Vexaro::ConnectionManager::SetNavigationUrl(navigation_->url()); }

    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), what);
        std::exit(1);
    }

  private:
    static sandbox::MessagingServer::Options ServerOptions(const std::string& token, const std::string& userId) {
        sandbox::MessagingServer::Options options;
        const auto mask = Vexaro::EngineSettings::GetBodyMask();
        std::copy(mask.begin(), mask.end(), options.mask.begin());
        options.tokens = {{token, userId}};
        options.recordFrames = false;
        return options;
    }

    std::string name_;
    std::filesystem::path home_;
    sandbox::MessagingServer server_;
    std::unique_ptr<sandbox::NavigationServer> navigation_;
};

}  // namespace kqx::bench
