/*
 * Runs a messaging server and a navigation server for each test and points the engine at them.
 * Navigation hands out the messaging server's address, so the messaging server starts first.
 * Teardown quiets the client and engine before the store is closed and the servers stop.
 */
#include "tests/Classes/Messaging/MessagingServiceFixture.h"

#include <algorithm>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Navigation.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Queue.h"

namespace kqx::testing {

sandbox::MessagingServer::Options MessagingServiceTest::ServerOptions() {
    sandbox::MessagingServer::Options options;
    // Taken from the engine's settings, so client and server use the same mask even if it changes.
    const auto mask = Vexaro::EngineSettings::GetBodyMask();
    std::copy(mask.begin(), mask.end(), options.mask.begin());
    options.tokens = {{"token-238514", "238514"}, {"token-561207", "561207"}};
    return options;
}

void MessagingServiceTest::SetUp() {
    AccountScreensTest::SetUp();
    Vexaro::ResetNavigationRetryForTests();
    messages.install(messagingServer);
    ASSERT_GT(messagingServer.start(), 0);
    // Port 0 lets the system choose a free port, so the URL is read only after the start.
    navigation = std::make_unique<sandbox::NavigationServer>(
        sandbox::NavigationServer::Options{"127.0.0.1", 0, messagingServer.address(), ""});
    ASSERT_GT(navigation->start(), 0);
    VXIM::sharedVXIM().initWithAppKey(kAppKey);
    Vexaro::ConnectionManager::SetNavigationUrl(navigation->url());
}

void MessagingServiceTest::TearDown() {
    AccountScreensTest::TearDown();
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    // Engine calls still queued must find the engine before it goes.
    client.state().sendMessageQueue->sync([] {});
    client.logout();
    Vexaro::ConnectionManager::DisconnectCurrent(4);
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
    // Engine threads and transfers must have ended before the store they may use is closed. A wait
    // that runs out fails the test, but the teardown goes on.
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kCrossThreadLimit));
    EXPECT_TRUE(Vexaro::WaitForTransfers(kCrossThreadLimit));
    Vexaro::MessageStore::Instance().Close();
    navigation->stop();
    messagingServer.stop();
}

int MessagingServiceTest::connectionStatus() {
    return VXIMClient::sharedVXIMClient().getConnectionStatus();
}

}  // namespace kqx::testing
