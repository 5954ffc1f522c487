#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sandbox/FileService.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "tests/support/TestEnvironment.h"

// The facade against the sandbox's messaging service on loopback: the messaging server with
// its message carrier and file service, the file-storage server as upload server, and the
// navigation server naming both. Tokens: "token-a" signs in "1001", "token-b" "1002".
class FacadeServerFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAppKey = "facadetestkey";

    void SetUp() override;
    // Routes further services to server_ before it starts.
    virtual void InstallServices() {}
    // Logs out, stops the engine and waits for its threads, then stops the servers.
    void TearDown() override;

    // init with kAppKey and the navigation server's URL.
    void InitFacade();
    // Connects through the facade and waits for the success handler; the user id.
    std::string Connect(const std::string& token);

    // The publish requests the server received on a topic ("ppMsgP", "ppMsgS", ...).
    [[nodiscard]] std::vector<sandbox::MessagingServer::Received> Publishes(const std::string& topic) const;

    sandbox::MessagingServer server_{ServerOptions()};
    sandbox::MessageService messages_;
    sandbox::FileStorageServer files_{{}};
    sandbox::FileService fileService_{files_};
    std::unique_ptr<sandbox::NavigationServer> navigation_;

  private:
    static sandbox::MessagingServer::Options ServerOptions();
};

// Keeps what handlers report, from any thread.
template <typename Item>
class Reported {
  public:
    void add(Item item) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(item));
    }
    [[nodiscard]] std::vector<Item> all() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    [[nodiscard]] size_t count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    // Runs the main loop until count items arrived.
    bool waitForCount(size_t count) const {
        return kqx::testing::waitFor([&] { return this->count() >= count; });
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Item> items_;
};
