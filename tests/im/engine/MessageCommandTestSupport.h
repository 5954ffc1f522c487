#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/engine/HistoryMessageListener.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/MessagingServer.h"
#include "tests/im/engine/MessagingTestSupport.h"

// Listeners and server helpers for the message and remote-history tests.
namespace messagetest {

struct Ack {
    int status = 0;
    std::string uid;
    int64_t time = 0;
    bool operator==(const Ack& other) const = default;
};
void PrintTo(const Ack& ack, std::ostream* out);

// Keeps every acknowledgement (a null UID as "(null)"); safe from any thread.
class AckRecorder : public Vexaro::PublishAckListener, public messagingtest::Kept<Ack> {
  public:
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override {
        Add({status, messageUId == nullptr ? "(null)" : messageUId, sentTime});
    }
};

// One outcome of a remote history query: the messages on success, else the error code.
struct HistoryOutcome {
    std::optional<int> error;
    std::vector<messagingtest::MessageCopy> messages;
};

class HistoryRecorder : public Vexaro::HistoryMessageListener, public messagingtest::Kept<HistoryOutcome> {
  public:
    void OnSuccess(const Vexaro::MessageRecord* messages, int count) override;
    void OnError(int code) override { Add({code, {}}); }
};

using messagingtest::RequestsOf;

}  // namespace messagetest
