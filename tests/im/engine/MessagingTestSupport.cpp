/*
 * Runs the engine client against two sandbox servers and takes it down again after a test. SetUp
 * starts the messaging server first, because the navigation server is built with its address;
 * InitEngine then gives the client the navigation URL, the exception listener and the timings.
 * Time-outs are measured on clock_, so a test moves that clock and waits for the connection's loop
 * to notice. Answers to commands reach the test through a Result shared with the command,
 * connection reports through listeners the fixture keeps alive. The engine's threads must end
 * before the servers and listeners go.
 */
#include "tests/im/engine/MessagingTestSupport.h"

#include <filesystem>
#include <ostream>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Navigation.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {

// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// Report to be used in failure messages.
void PrintTo(const Report& report, std::ostream* out) {
    *out << "(" << report.code << ", \"" << report.text << "\")";
}

MessageCopy CopyMessage(const Vexaro::MessageRecord& record) {
    MessageCopy copy;
    copy.messageId = record.messageId;
    copy.type = record.conversationType;
    copy.targetId = record.targetId.ToString();
    copy.senderId = record.senderId.ToString();
    copy.objectName = record.objectName.ToString();
    copy.content = record.content.ToString();
    copy.uid = record.messageUId.ToString();
    copy.direction = record.direction;
    copy.readStatus = record.readStatus;
    copy.sentStatus = record.sentStatus;
    copy.sentTime = record.sentTime;
    copy.receivedTime = record.receivedTime;
    return copy;
}

RecordingQuery::RecordingQuery(std::shared_ptr<Result> result, std::string topic, std::string payload,
                               int tag, bool publish)
    : result_(std::move(result)),
      topic_(std::move(topic)),
      payload_(std::move(payload)),
      tag_(tag),
      publish_(publish) {}

void Post(Vexaro::CCommand* command) {
    command->Attach(Vexaro::CClient::Global());
    command->Execute();
}

void RecordingQuery::Execute() {
    if (publish_) {
        PostPublish(topic_, "peer", 1, reinterpret_cast<const uint8_t*>(payload_.data()),
                    static_cast<int>(payload_.size()));
        return;
    }
    PostQuery(topic_, "", reinterpret_cast<const uint8_t*>(payload_.data()),
              static_cast<int>(payload_.size()));
}

void RecordingQuery::Decode() {
    std::lock_guard<std::mutex> guard(result_->lock);
    if (ResponseLength() > 0)
        result_->payload.assign(reinterpret_cast<const char*>(ResponseData().data()),
                                static_cast<size_t>(ResponseLength()));
}

void RecordingQuery::Complete() {
    // A copy of the pointer, since the member goes with the command at "delete this" and the
    // Result is still needed after it. completions is raised last: a test that sees it change
    // finds the other fields written and the command gone.
    auto result = result_;
    {
        std::lock_guard<std::mutex> guard(result->lock);
        result->order.push_back(tag_);
        result->messageUId = MessageUId();
        result->serverTime = ServerTime();
    }
    result->status.store(Status());
    delete this;
    ++result->completions;
}

std::vector<sandbox::MessagingServer::Received> RequestsOf(const sandbox::MessagingServer& server,
                                                           uint8_t type, const std::string& topic) {
    std::vector<sandbox::MessagingServer::Received> found;
    for (auto& received : server.received()) {
        // Packets without a request are dropped first, so that reading request->topic below is
        // valid.
        if (received.type != type || !received.request) continue;
        if (!topic.empty() && received.request->topic != topic) continue;
        found.push_back(std::move(received));
    }
    return found;
}

sandbox::MessagingServer::Options MessagingTest::MessagingServerOptions() {
    sandbox::MessagingServer::Options options;
    const auto mask = Vexaro::EngineSettings::GetBodyMask();
    // Both ends need the same body mask to read each other's messages, so it is taken from the
    // engine and not written out again here.
    std::copy(mask.begin(), mask.end(), options.mask.begin());
    options.tokens = {{"token-a", "1001"},
                      {"token-b", "1002"},
                      {"token-evil", "../evil"},
                      {"token-dot", "."},
                      {"token-control", "evil\n\x1b[2J"}};
    return options;
}

void MessagingTest::SetUp() {
    timings_ = enginetest::SteppingClock::LoopbackTimings(clock_);
    Vexaro::ResetNavigationRetryForTests();
    ASSERT_GT(server_.start(), 0);
    navigation_ = std::make_unique<sandbox::NavigationServer>(
        sandbox::NavigationServer::Options{"127.0.0.1", 0, server_.address(), "127.0.0.1:1"});
    ASSERT_GT(navigation_->start(), 0);
    std::filesystem::create_directories(CacheDirectory());
    std::filesystem::create_directories(DocumentsDirectory());
}

void MessagingTest::TearDown() {
    StopEngine();
    Vexaro::MessageStore::Instance().Close();
    navigation_->stop();
    server_.stop();
}

void MessagingTest::StopEngine() {
    Vexaro::Disconnect(4);
    // Also an attempt the client no longer knows of (after Uninit).
    Vexaro::ConnectionManager::DisconnectCurrent(4);
    // A test may never have made a client, hence the null check. The wait comes last, after the
    // steps that tell the connections to end.
    if (Vexaro::CClient* client = Vexaro::CClient::Global()) client->Uninit();
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
}

void MessagingTest::InitEngine() {
    InitEngine(CacheDirectory(), DocumentsDirectory());
}

void MessagingTest::InitEngine(const std::string& cacheDirectory, const std::string& documentsDirectory) {
    ASSERT_NE(
        Vexaro::InitClient(kAppKey, "com.kqx.test", "", cacheDirectory.c_str(), documentsDirectory.c_str()),
        nullptr);
    Vexaro::ConnectionManager::SetNavigationUrl(navigation_->url());
    // The engine gets a plain pointer to a fixture member, so Uninit must run before the fixture
    // is destroyed.
    Vexaro::SetExceptionListener(&exceptions_);
    ApplyTimings();
}

void MessagingTest::ApplyTimings() {
    // Without a client this does nothing; InitEngine calls it again once there is one.
    if (Vexaro::CClient* client = Vexaro::CClient::Global()) client->SetTimings(timings_);
}

bool MessagingTest::WaitForChecks() {
    const auto manager = Vexaro::ConnectionManager::Current();
    if (!manager) return false;
    // The pass under way may have read the time before the change; the one after it has not.
    // A check that ends the connection ends the passes too.
    const uint64_t start = manager->Passes();
    // With Passes() at 7 the wait ends at 9: pass 8 may have begun with the old time, pass 9 began
    // after it. False means that the limit ran out.
    return kqx::testing::waitFor([&] { return manager->Passes() >= start + 2 || manager->Released(); },
                                 kThreadsEnd);
}

bool MessagingTest::AdvanceClock(double seconds) {
    clock_->Advance(seconds);
    return WaitForChecks();
}

Report MessagingTest::ConnectAndWait(const std::string& token, bool addressInfoMode) {
    auto listener = NewListener();
    Vexaro::Connect(token.c_str(), listener.get(), addressInfoMode);
    EXPECT_TRUE(listener->WaitForCount(1));
    const auto reports = listener->Reports();
    // After a time-out the list is empty and front() would be undefined, so a stand-alone report
    // with code -1 is returned.
    return reports.empty() ? Report{-1, "no report"} : reports.front();
}

std::shared_ptr<ConnectRecorder> MessagingTest::NewListener() {
    // Connect is handed only the raw pointer, so this list is what keeps a listener alive after
    // ConnectAndWait has returned.
    listeners_.push_back(std::make_shared<ConnectRecorder>());
    return listeners_.back();
}

std::string MessagingTest::CacheDirectory() const {
    return kqx::testing::sandboxHome() + "/Library/Caches";
}

std::string MessagingTest::DocumentsDirectory() const {
    return kqx::testing::sandboxHome() + "/Documents";
}

}  // namespace messagingtest
