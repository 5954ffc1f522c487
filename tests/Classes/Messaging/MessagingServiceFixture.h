#pragma once

#include <memory>
#include <string>

#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "tests/support/AccountScreensFixture.h"

namespace kqx::testing {

// The account screens' fixture with the sandbox's messaging service beside the backend on
// loopback: the messaging server (the fixture accounts' tokens "token-<user id>" are accepted)
// and the navigation server naming it, with the kit started as the app starts it.
class MessagingServiceTest : public AccountScreensTest {
  protected:
    static constexpr const char* kAppKey = "messagingtestkey";

    void SetUp() override;
    // Logs out, stops the engine and waits for its threads, then stops the servers.
    void TearDown() override;

    // The messaging client's last connection status.
    static int connectionStatus();

    sandbox::MessagingServer messagingServer{ServerOptions()};
    sandbox::MessageService messages;
    std::unique_ptr<sandbox::NavigationServer> navigation;

  private:
    static sandbox::MessagingServer::Options ServerOptions();
};

}  // namespace kqx::testing
