#include "tests/im/engine/MessageCommandTestSupport.h"

#include <ostream>

#include "im/engine/MessageRecord.h"

namespace messagetest {

void PrintTo(const Ack& ack, std::ostream* out) {
    *out << "(" << ack.status << ", \"" << ack.uid << "\", " << ack.time << ")";
}

void HistoryRecorder::OnSuccess(const Vexaro::MessageRecord* messages, int count) {
    HistoryOutcome outcome;
    for (int i = 0; i < count; ++i) outcome.messages.push_back(messagingtest::CopyMessage(messages[i]));
    Add(std::move(outcome));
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
