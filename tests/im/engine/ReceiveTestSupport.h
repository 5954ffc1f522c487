#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/engine/MessageListener.h"
#include "tests/im/engine/MessagingTestSupport.h"

// The receiving side of the engine against the sandbox: pushes, pulls and their answers.
namespace receivetest {

// One delivered message, copied out of the engine's record, and the count the engine said
// was left to deliver after it.
struct Delivered : messagingtest::MessageCopy {
    int left = 0;
};

class MessageRecorder : public Vexaro::MessageListener, public messagingtest::Kept<Delivered> {
  public:
    void OnReceived(const Vexaro::MessageRecord& message, int left) override {
        Delivered delivered{messagingtest::CopyMessage(message), left};
        Add(delivered);
        if (during) during(delivered);
    }
    // Runs inside the call, after the delivery was recorded; set before the listener is.
    std::function<void(const Delivered&)> during;
};

// A flag that one thread raises and others wait for. An engine thread's wait ends after
// a limit, so that a failing test cannot hang.
class Signal {
  public:
    void Raise();
    [[nodiscard]] bool Raised();
    // Blocks the calling thread until raised; false after the limit.
    bool Wait(double seconds = messagingtest::kThreadsEnd);

  private:
    std::mutex lock_;
    std::condition_variable raised_;
    bool up_ = false;
};

// A request the server received on one of the scripted topics.
struct Pull {
    std::string topic;
    std::string targetId;
    int64_t syncTime = 0;
    int isPull = -1;  // "pullMsg" only
};

// The UIDs of the deliveries, in order.
[[nodiscard]] std::vector<std::string> Uids(const std::vector<Delivered>& delivered);

// Payloads, built with the generated classes.
std::string DownStream(const std::string& from, int type, const std::string& objectName, int64_t dataTime,
                       int status, const std::string& uid = "", const std::string& groupId = "",
                       int direction = 0);
// The DownStream message with another content.
std::string WithContent(const std::string& downStream, const std::string& content);
std::string Notice(int type, int64_t time, const std::string& chatroomId = "");
std::string History(const std::vector<std::string>& messages, int64_t syncTime);
std::string UpStream(const std::string& objectName, const std::string& content);
// Bytes that are not a message of any type: a text field cut short.
std::string Garbage();

class ReceiveTest : public messagingtest::MessagingTest {
  protected:
    ReceiveTest();
    void TearDown() override;

    // Init, registers the object names with their flags, listens, connects as "1001" and
    // waits for the connect's public-service pull and forced message pull.
    void ConnectUser(const std::map<std::string, int>& types = {});
    // Joins the chatroom (the server's answer: status) and waits for the outcome; only a
    // joined chatroom's notices are followed.
    int JoinChatroom(const std::string& chatroomId);
    // Answers of "pullMsg", "chrmPull" and "pullMp" in order; an empty queue answers an empty
    // "HistoryMessagesOuput" (or "PullMpOutput").
    void QueueAnswer(const std::string& topic, std::string payload, uint16_t status = 0);
    // The next request of topic gets no answer at all.
    void QueueSilence(const std::string& topic);
    // Holds the answers of topic until Release.
    void Hold(const std::string& topic);
    void Release();
    [[nodiscard]] std::vector<Pull> Pulls(const std::string& topic);
    bool WaitForPulls(const std::string& topic, size_t count);
    // Two query round trips: everything the server sent before has been handled, and what
    // the client sent in handling it has reached the server.
    void Barrier();
    void Push(const std::string& topic, const std::string& payload, const std::string& targetId = "",
              uint8_t qos = 0, bool duplicate = false, uint16_t messageId = 0);
    [[nodiscard]] int64_t StoredSyncTime();

    MessageRecorder messages_;
    // For a test that holds an engine thread inside a listener: the thread says it got there
    // (reached_) and waits for proceed_, which TearDown raises in any case.
    Signal reached_;
    Signal proceed_;

  private:
    sandbox::MessagingServer::QueryReply Answer(const std::string& topic, const sandbox::ImRequest& request);

    std::mutex lock_;
    std::condition_variable released_;
    std::string held_;
    std::vector<Pull> pulls_;
    std::map<std::string, std::deque<sandbox::MessagingServer::QueryReply>> answers_;
    // The listeners of the joins, alive until the test ends.
    std::vector<std::shared_ptr<void>> joins_;
};

}  // namespace receivetest
