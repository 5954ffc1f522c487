#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/engine/HistoryMessageListener.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/MessagingServer.h"

// Listeners and server helpers for the message and remote-history tests.
namespace messagetest {

struct Ack {
    int status = 0;
    std::string uid;
    int64_t time = 0;
    bool operator==(const Ack& other) const = default;
};
void PrintTo(const Ack& ack, std::ostream* out);

// Keeps every acknowledgement; safe from any thread.
class AckRecorder : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override;
    [[nodiscard]] std::vector<Ack> All();
    bool WaitForCount(size_t count, double seconds = 10);

  private:
    std::mutex lock_;
    std::vector<Ack> acks_;
};

// One history message copied out of the engine's record.
struct HistoryMessage {
    std::string targetId;
    std::string senderId;
    std::string objectName;
    std::string content;
    std::string uid;
    int type = 0;
    int64_t messageId = -1;
    int direction = -1;
    int readStatus = 0;
    int sentStatus = 0;
    int64_t sentTime = 0;
    int64_t receivedTime = 0;
};

// One outcome of a remote history query: the messages on success, else the error code.
struct HistoryOutcome {
    std::optional<int> error;
    std::vector<HistoryMessage> messages;
};

class HistoryRecorder : public Vexaro::HistoryMessageListener {
  public:
    void OnSuccess(const Vexaro::MessageRecord* messages, int count) override;
    void OnError(int code) override;
    [[nodiscard]] std::vector<HistoryOutcome> All();
    bool WaitForCount(size_t count, double seconds = 10);

  private:
    std::mutex lock_;
    std::vector<HistoryOutcome> outcomes_;
};

// The requests of one packet type the server received, optionally only those of a topic.
[[nodiscard]] std::vector<sandbox::MessagingServer::Received> RequestsOf(
    const sandbox::MessagingServer& server, uint8_t type, const std::string& topic = "");

}  // namespace messagetest
