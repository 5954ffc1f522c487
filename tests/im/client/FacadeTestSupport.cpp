/*
 * Records what the client reports and runs the servers it talks to. StatusRecorder and
 * ConnectOutcome take callbacks under a lock, so a test can read them while another thread
 * reports. The fixture's SetUp starts the servers and also initialises the client, so a test can
 * go straight to Connect or ConnectAndWait. TearDown works the other way round: engine first, then
 * the main queue, the store and the servers.
 */
#include "tests/im/client/FacadeTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Navigation.h"
#include "platform/base/RunLoop.h"

namespace facadetest {

void StatusRecorder::onConnectionStatusChanged(int status) {
    std::lock_guard lock(lock_);
    statuses_.push_back(status);
}

std::vector<int> StatusRecorder::statuses() const {
    std::lock_guard lock(lock_);
    return statuses_;
}

// Empty until a first status arrives and again after clear, so no status value has to stand for
// "none yet".
std::optional<int> StatusRecorder::last() const {
    std::lock_guard lock(lock_);
    if (statuses_.empty()) return std::nullopt;
    return statuses_.back();
}

void StatusRecorder::clear() {
    std::lock_guard lock(lock_);
    statuses_.clear();
}

void ConnectOutcome::succeeded(const std::string& userId) {
    {
        std::lock_guard lock(lock_);
        userId_ = userId;
    }
    // Counted only once the user id is stored: a waiter that sees calls() above zero can read the
    // result straight away. The other two outcomes keep the same order.
    ++calls_;
}

void ConnectOutcome::failed(int code) {
    {
        std::lock_guard lock(lock_);
        error_ = code;
    }
    ++calls_;
}

void ConnectOutcome::tokenWasIncorrect() {
    tokenIncorrect_ = true;
    ++calls_;
}

std::optional<std::string> ConnectOutcome::userId() const {
    std::lock_guard lock(lock_);
    return userId_;
}

std::optional<int> ConnectOutcome::error() const {
    std::lock_guard lock(lock_);
    return error_;
}

VXIMClient::ConnectSuccess ConnectOutcome::successOf(const std::shared_ptr<ConnectOutcome>& outcome) {
    // The handler holds its own reference, so the outcome outlives a test that stopped waiting for
    // it.
    return [outcome](const std::string& userId) { outcome->succeeded(userId); };
}

VXIMClient::ErrorHandler ConnectOutcome::errorOf(const std::shared_ptr<ConnectOutcome>& outcome) {
    return [outcome](int code) { outcome->failed(code); };
}

VXIMClient::TokenIncorrect ConnectOutcome::tokenIncorrectOf(const std::shared_ptr<ConnectOutcome>& outcome) {
    return [outcome] { outcome->tokenWasIncorrect(); };
}

// Uses the engine's own body mask, so both ends work with the same one. Each token signs in one
// fixed user: "token-c" gives "1003", "token-238514" gives "238514".
sandbox::MessagingServer::Options VXIMClientFixture::MessagingServerOptions() {
    sandbox::MessagingServer::Options options;
    const auto mask = Vexaro::EngineSettings::GetBodyMask();
    std::copy(mask.begin(), mask.end(), options.mask.begin());
    options.tokens = {{"token-a", "1001"},
                      {"token-b", "1002"},
                      {"token-c", "1003"},
                      {"token-238514", "238514"},
                      {"token-561207", "561207"}};
    return options;
}

void VXIMClientFixture::SetUp() {
    // Services are routed before the server starts, so no connection meets a server without them.
    messages_.install(server_);
    InstallServices();
    ASSERT_GT(server_.start(), 0);
    ASSERT_GT(files_.start(), 0);
    navigation_ = std::make_unique<sandbox::NavigationServer>(
        sandbox::NavigationServer::Options{"127.0.0.1", 0, server_.address(), files_.address()});
    ASSERT_GT(navigation_->start(), 0);
    InitFacadeAt(navigation_->url());
}

void VXIMClientFixture::InitFacadeAt(const std::string& navigationUrl) {
    // Set before PointEngineAt below, which hands timings_ to the engine.
    timings_ = enginetest::SteppingClock::LoopbackTimings(engineClock_);
    Vexaro::ResetNavigationRetryForTests();
    client().init(kAppKey);
    PointEngineAt(navigationUrl);
    client().setVXConnectionStatusChangeDelegate(statuses_);
}

void VXIMClientFixture::PointEngineAtSandbox() {
    PointEngineAt(navigation_->url());
}

void VXIMClientFixture::PointEngineAt(const std::string& navigationUrl) {
    Vexaro::ConnectionManager::SetNavigationUrl(navigationUrl);
    // Without a global engine only the URL is set and the timings are not applied.
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->SetTimings(timings_);
}

void VXIMClientFixture::TearDown() {
    // The engine's threads are waited for first, so none of them still uses the store or the
    // servers closed below.
    StopEngine();
    // What the engine's last answers posted to the main queue runs before the servers go.
    base::RunLoop::main().runUntilIdle();
    Vexaro::MessageStore::Instance().Close();
    // A SetUp that stopped early (skipped, or failed) made no navigation server.
    if (navigation_) navigation_->stop();
    files_.stop();
    server_.stop();
    ReleaseServerPort();
}

// Keeps the port taken while nothing serves it. The socket is bound but never listens, so a client
// connecting there is refused, and the port is not handed out to another program meanwhile.
void VXIMClientFixture::StopServerKeepingItsPort() {
    // Read while the server is still running.
    const int port = server_.port();
    server_.stop();
    heldPort_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(heldPort_, 0);
    // The stopped server's closed connections may linger in TIME_WAIT on this port.
    const int on = 1;
    ::setsockopt(heldPort_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(heldPort_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << port;
}

void VXIMClientFixture::ReleaseServerPort() {
    if (heldPort_ >= 0) ::close(heldPort_);
    // With -1 a second call closes nothing, as when TearDown follows a test that already released
    // the port.
    heldPort_ = -1;
}

void VXIMClientFixture::StopEngine() {
    Vexaro::Disconnect(4);
    Vexaro::ConnectionManager::DisconnectCurrent(4);
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
    // A time-out here fails the test but does not cut the teardown short.
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kLimit));
}

// Returns without waiting for an answer; the caller watches the outcome, as ConnectAndWait does.
std::shared_ptr<ConnectOutcome> VXIMClientFixture::Connect(const std::string& token) {
    auto outcome = std::make_shared<ConnectOutcome>();
    client().connectWithToken(token, ConnectOutcome::successOf(outcome), ConnectOutcome::errorOf(outcome),
                              ConnectOutcome::tokenIncorrectOf(outcome));
    return outcome;
}

// Gives the user id, or nothing after an error, an incorrect token or a time-out. Only the
// time-out fails the test here, so a test that expects a refusal can use this too.
std::optional<std::string> VXIMClientFixture::ConnectAndWait(const std::string& token) {
    auto outcome = Connect(token);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return outcome->calls() > 0; }));
    // The status follows the handler's hop; both are settled before the test goes on.
    if (outcome->userId()) EXPECT_TRUE(WaitForStatus(VXConnectionStatusConnected));
    return outcome->userId();
}

bool VXIMClientFixture::WaitForStatus(int status, double seconds) {
    // Asks the client for its current status each time, so a status that came and went between two
    // looks is missed; StatusRecorder keeps those.
    return kqx::testing::waitFor([&] { return client().getConnectionStatus() == status; }, seconds);
}

}  // namespace facadetest
