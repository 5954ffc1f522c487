/*
 * Runs loopback servers for a test of the facade and drives the shared client against them. SetUp
 * starts the servers but leaves the client alone, so a test calls InitFacade and then Connect, and
 * reads what reached the server through Publishes. Client, engine and message store are shared by
 * the whole process, which is why TearDown shuts them down between tests.
 */
#include "tests/im/client/FacadeServerFixture.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Navigation.h"
#include "platform/base/Queue.h"
#include "sandbox/ImPacketCodec.h"

sandbox::MessagingServer::Options FacadeServerFixture::ServerOptions() {
    sandbox::MessagingServer::Options options;
    const auto mask = Vexaro::EngineSettings::GetBodyMask();
    // Copies as many entries as the engine's mask has, so options.mask must have room for all of
    // them.
    std::copy(mask.begin(), mask.end(), options.mask.begin());
    options.tokens = {{"token-a", "1001"}, {"token-b", "1002"}};
    return options;
}

void FacadeServerFixture::SetUp() {
    Vexaro::ResetNavigationRetryForTests();
    ASSERT_GT(files_.start(), 0);
    messages_.install(server_);
    fileService_.install(server_);
    InstallServices();
    ASSERT_GT(server_.start(), 0);
    // Takes both addresses as they are now, so the two servers have to be started first.
    navigation_ = std::make_unique<sandbox::NavigationServer>(
        sandbox::NavigationServer::Options{"127.0.0.1", 0, server_.address(), files_.address()});
    ASSERT_GT(navigation_->start(), 0);
}

void FacadeServerFixture::TearDown() {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    // Engine calls still queued must find the engine before it goes.
    client.state().sendMessageQueue->sync([] {});
    client.logout();
    Vexaro::ConnectionManager::DisconnectCurrent(4);
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
    // EXPECT rather than ASSERT: a time-out is recorded and the rest of the teardown still runs.
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_TRUE(Vexaro::WaitForTransfers(kqx::testing::kCrossThreadLimit));
    Vexaro::MessageStore::Instance().Close();
    navigation_->stop();
    server_.stop();
    files_.stop();
}

void FacadeServerFixture::InitFacade() {
    VXIMClient::sharedVXIMClient().init(kAppKey);
    Vexaro::ConnectionManager::SetNavigationUrl(navigation_->url());
}

std::string FacadeServerFixture::Connect(const std::string& token) {
    // Shared with the handlers, so one that fires after the wait timed out still has somewhere to
    // report.
    auto result = std::make_shared<Reported<std::string>>();
    VXIMClient::sharedVXIMClient().connectWithToken(
        token, [result](const std::string& userId) { result->add(userId); },
        [result](int code) { result->add("error " + std::to_string(code)); },
        [result] { result->add("token incorrect"); });
    EXPECT_TRUE(result->waitForCount(1));
    // Only the first report counts: a user id, "error 5" for code 5, or "token incorrect".
    const auto reports = result->all();
    return reports.empty() ? "no answer" : reports.front();
}

std::vector<sandbox::MessagingServer::Received> FacadeServerFixture::Publishes(
    const std::string& topic) const {
    std::vector<sandbox::MessagingServer::Received> found;
    for (auto& received : server_.received()) {
        // A packet may carry no request, so that is tested before its topic is read.
        if (received.type == sandbox::im::kPublish && received.request && received.request->topic == topic)
            found.push_back(received);
    }
    return found;
}
