#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/engine/CCommand.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/EngineTimings.h"
#include "im/engine/ExceptionListener.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/NaviDataListener.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "tests/im/engine/SteppingClock.h"
#include "tests/support/TestEnvironment.h"

// The engine against the sandbox's messaging service on loopback.
namespace messagingtest {

// How long the engine's threads may take to end, and anything that crosses threads or
// processes to happen, on a slow, loaded machine.
inline constexpr double kThreadsEnd = kqx::testing::kCrossThreadLimit;

struct Report {
    int code = 0;
    std::string text;
    bool operator==(const Report& other) const { return code == other.code && text == other.text; }
};
void PrintTo(const Report& report, std::ostream* out);

// Keeps every item it is given; safe from any thread.
template <typename Item>
class Kept {
  public:
    void Add(Item item) {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(std::move(item));
    }
    [[nodiscard]] std::vector<Item> All() {
        std::lock_guard<std::mutex> guard(lock_);
        return items_;
    }
    [[nodiscard]] size_t Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return items_.size();
    }
    // Runs the main loop until count items arrived.
    bool WaitForCount(size_t count, double seconds = kThreadsEnd) {
        return kqx::testing::waitFor([&] { return Count() >= count; }, seconds);
    }

  private:
    std::mutex lock_;
    std::vector<Item> items_;
};

// Keeps every call it gets as (code, text); safe from any thread.
class Recorder : public Kept<Report> {
  public:
    void Add(int code, const char* text) { Kept::Add({code, text == nullptr ? "" : text}); }
    [[nodiscard]] std::vector<Report> Reports() { return All(); }
};

// A message record copied out of the engine, its texts as strings.
struct MessageCopy {
    int64_t messageId = 0;
    int type = 0;  // the conversation type
    std::string targetId;
    std::string senderId;
    std::string objectName;
    std::string content;
    std::string uid;
    int direction = 0;
    int readStatus = 0;
    int sentStatus = 0;
    int64_t sentTime = 0;
    int64_t receivedTime = 0;
};
[[nodiscard]] MessageCopy CopyMessage(const Vexaro::MessageRecord& record);

class ConnectRecorder : public Vexaro::ConnectAckListener, public Recorder {
  public:
    void OnConnectAck(int status, const char* text) override { Add(status, text); }
};

class ExceptionRecorder : public Vexaro::ExceptionListener, public Recorder {
  public:
    void OnException(int code, const char* text) override { Add(code, text); }
};

class NaviRecorder : public Vexaro::NaviDataListener, public Recorder {
  public:
    void OnNaviData(const char* document) override { Add(0, document); }
};

// A command that posts one query and records its answer; it destroys itself when complete
// (as every command does) after writing into the shared result.
class RecordingQuery : public Vexaro::CCommand {
  public:
    struct Result {
        std::atomic<int> completions{0};
        std::atomic<int> status{-1};
        std::mutex lock;
        std::string payload;
        std::vector<int> order;
        std::string messageUId;
        int64_t serverTime = 0;
    };
    // With publish set the command publishes (QoS 1) to "peer" instead of querying.
    RecordingQuery(std::shared_ptr<Result> result, std::string topic, std::string payload, int tag = 0,
                   bool publish = false);
    void Execute() override;
    void Decode() override;
    void Complete() override;

  private:
    std::shared_ptr<Result> result_;
    std::string topic_;
    std::string payload_;
    int tag_;
    bool publish_;
};

// Binds the command to the engine client and starts it, as the client's operations do.
void Post(Vexaro::CCommand* command);

// The requests of one packet type the server received, optionally only those of a topic.
[[nodiscard]] std::vector<sandbox::MessagingServer::Received> RequestsOf(
    const sandbox::MessagingServer& server, uint8_t type, const std::string& topic = "");

// Tokens known to the server: "token-a" -> "1001", "token-b" -> "1002", and three whose
// user ids are not plain names ("token-evil", "token-dot", "token-control").
class MessagingTest : public ::testing::Test {
  protected:
    static constexpr const char* kAppKey = "testappkey";

    static constexpr double kThreadsEnd = messagingtest::kThreadsEnd;

    void SetUp() override;
    // Stops the engine before the test's objects go.
    void TearDown() override;

    // Disconnects, uninitialises the client (no listener is called afterwards) and waits
    // until every connection thread has ended.
    void StopEngine();
    // InitClient with the test's folders (or the ones given), the navigation server's URL
    // and timings_.
    void InitEngine();
    void InitEngine(const std::string& cacheDirectory, const std::string& documentsDirectory);
    // Hands timings_ to the client, for the connections it makes from now on.
    void ApplyTimings();
    // Moves the engine's clock on, and waits until the current connection's loop has checked
    // its time-outs against the new time, or has ended (false without a connection).
    bool AdvanceClock(double seconds);
    // Waits until the current connection's loop has made its checks at least once more, or
    // has ended.
    bool WaitForChecks();
    // Connects and waits for the one report.
    Report ConnectAndWait(const std::string& token, bool addressInfoMode = true);
    [[nodiscard]] std::string CacheDirectory() const;
    [[nodiscard]] std::string DocumentsDirectory() const;

    // A listener that lives until the test ends, so that a late report finds it.
    std::shared_ptr<ConnectRecorder> NewListener();

    // The engine's timings in the test: the protocol's time-outs, measured on clock_, which
    // the test moves on instead of waiting; short real waits between steps.
    std::shared_ptr<enginetest::SteppingClock> clock_;
    Vexaro::EngineTimings timings_;
    sandbox::MessagingServer server_{MessagingServerOptions()};
    std::unique_ptr<sandbox::NavigationServer> navigation_;
    ExceptionRecorder exceptions_;

    // The server's options: the engine's body mask and the test tokens.
    static sandbox::MessagingServer::Options MessagingServerOptions();

  private:
    std::vector<std::shared_ptr<ConnectRecorder>> listeners_;
};

}  // namespace messagingtest
