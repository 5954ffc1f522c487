#include "tests/im/engine/MessageCommandTestSupport.h"

#include <ostream>

#include "im/engine/MessageRecord.h"
#include "tests/support/TestEnvironment.h"

namespace messagetest {

void PrintTo(const Ack& ack, std::ostream* out) {
    *out << "(" << ack.status << ", \"" << ack.uid << "\", " << ack.time << ")";
}

void AckRecorder::OnComplete(int status, const char* messageUId, int64_t sentTime) {
    std::lock_guard<std::mutex> guard(lock_);
    acks_.push_back({status, messageUId == nullptr ? "(null)" : messageUId, sentTime});
}

std::vector<Ack> AckRecorder::All() {
    std::lock_guard<std::mutex> guard(lock_);
    return acks_;
}

bool AckRecorder::WaitForCount(size_t count, double seconds) {
    return kqx::testing::waitFor([&] { return All().size() >= count; }, seconds);
}

void HistoryRecorder::OnSuccess(const Vexaro::MessageRecord* messages, int count) {
    HistoryOutcome outcome;
    for (int i = 0; i < count; ++i) {
        const Vexaro::MessageRecord& record = messages[i];
        outcome.messages.push_back({record.targetId.ToString(), record.senderId.ToString(),
                                    record.objectName.ToString(), record.content.ToString(),
                                    record.messageUId.ToString(), record.conversationType, record.messageId,
                                    record.direction, record.readStatus, record.sentStatus, record.sentTime,
                                    record.receivedTime});
    }
    std::lock_guard<std::mutex> guard(lock_);
    outcomes_.push_back(std::move(outcome));
}

void HistoryRecorder::OnError(int code) {
    std::lock_guard<std::mutex> guard(lock_);
    outcomes_.push_back({code, {}});
}

std::vector<HistoryOutcome> HistoryRecorder::All() {
    std::lock_guard<std::mutex> guard(lock_);
    return outcomes_;
}

bool HistoryRecorder::WaitForCount(size_t count, double seconds) {
    return kqx::testing::waitFor([&] { return All().size() >= count; }, seconds);
}

std::vector<sandbox::MessagingServer::Received> RequestsOf(const sandbox::MessagingServer& server,
                                                           uint8_t type, const std::string& topic) {
    std::vector<sandbox::MessagingServer::Received> found;
    for (auto& received : server.received()) {
        if (received.type != type || !received.request) continue;
        if (!topic.empty() && received.request->topic != topic) continue;
        found.push_back(std::move(received));
    }
    return found;
}

}  // namespace messagetest
