#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/engine/EngineTimings.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "tests/im/engine/SteppingClock.h"
#include "tests/support/TestEnvironment.h"

// The facade against the sandbox's messaging service on loopback, on the test clock.
namespace facadetest {

inline constexpr double kLimit = kqx::testing::kCrossThreadLimit;

// The statuses a connection-status delegate heard, in order. Thread-safe.
class StatusRecorder : public VXConnectionStatusChangeDelegate {
  public:
    void onConnectionStatusChanged(int status) override;
    [[nodiscard]] std::vector<int> statuses() const;
    [[nodiscard]] std::optional<int> last() const;
    void clear();

  private:
    mutable std::mutex lock_;
    std::vector<int> statuses_;
};

// What one connect's handlers reported. Thread-safe; the handlers may run on any thread.
class ConnectOutcome {
  public:
    void succeeded(const std::string& userId);
    void failed(int code);
    void tokenWasIncorrect();
    [[nodiscard]] int calls() const { return calls_.load(); }
    [[nodiscard]] std::optional<std::string> userId() const;
    [[nodiscard]] std::optional<int> error() const;
    [[nodiscard]] bool tokenIncorrect() const { return tokenIncorrect_.load(); }
    // The three handlers, feeding this outcome (which they keep alive).
    static VXIMClient::ConnectSuccess successOf(const std::shared_ptr<ConnectOutcome>& outcome);
    static VXIMClient::ErrorHandler errorOf(const std::shared_ptr<ConnectOutcome>& outcome);
    static VXIMClient::TokenIncorrect tokenIncorrectOf(const std::shared_ptr<ConnectOutcome>& outcome);

  private:
    mutable std::mutex lock_;
    std::atomic<int> calls_{0};
    std::optional<std::string> userId_;
    std::optional<int> error_;
    std::atomic<bool> tokenIncorrect_{false};
};

// Tokens the server knows: "token-a" -> "1001", "token-b" -> "1002", "token-c" -> "1003", and
// the demo users' "token-238514" and "token-561207".
// SetUp starts the servers, initialises the facade (its engine pointed at the navigation
// server, with short engine waits) and sets statuses_ as the status delegate. TearDown stops
// the engine before the test's objects go.
class VXIMClientFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAppKey = "testappkey";

    void SetUp() override;
    void TearDown() override;
    // Routes further services to server_ before it starts.
    virtual void InstallServices() {}

    static VXIMClient& client() { return VXIMClient::sharedVXIMClient(); }

    // Points the engine at the sandbox and hands it the test's timings (after every init).
    void PointEngineAtSandbox();
    // The same for a navigation server elsewhere (another process's).
    void PointEngineAt(const std::string& navigationUrl);
    // What SetUp does once the servers run: the facade initialised with the test's timings
    // and statuses_ as its status delegate, its engine pointed at the navigation server.
    void InitFacadeAt(const std::string& navigationUrl);
    // Calls connectWithToken with handlers feeding a new outcome.
    std::shared_ptr<ConnectOutcome> Connect(const std::string& token);
    // Connects and waits for the outcome; the user id, or nothing on failure.
    std::optional<std::string> ConnectAndWait(const std::string& token);
    // Runs the main loop until the facade's last status is status.
    bool WaitForStatus(int status, double seconds = kLimit);
    // Disconnects, uninitialises the engine (no listener is called afterwards) and waits until
    // its connection threads have ended.
    static void StopEngine();
    // Stops server_ and keeps its port bound but not listening until ReleaseServerPort or the
    // end of the test: the engine's connects are refused, and no other test process running
    // alongside can start a server on that port that the engine would reach instead.
    void StopServerKeepingItsPort();
    void ReleaseServerPort();

    std::shared_ptr<enginetest::SteppingClock> engineClock_;
    Vexaro::EngineTimings timings_;
    sandbox::MessagingServer server_{MessagingServerOptions()};
    sandbox::MessageService messages_;
    sandbox::FileStorageServer files_{{}};
    std::unique_ptr<sandbox::NavigationServer> navigation_;
    std::shared_ptr<StatusRecorder> statuses_ = std::make_shared<StatusRecorder>();

  private:
    static sandbox::MessagingServer::Options MessagingServerOptions();
    int heldPort_ = -1;
};

}  // namespace facadetest
