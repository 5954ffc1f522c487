/*
 * Prints acknowledgements for failed comparisons and keeps history results as copies that can be
 * read after the callback.
 */
#include "tests/im/engine/MessageCommandTestSupport.h"

#include <ostream>

#include "im/engine/MessageRecord.h"

namespace messagetest {

void PrintTo(const Ack& ack, std::ostream* out) {
    *out << "(" << ack.status << ", \"" << ack.uid << "\", " << ack.time << ")";
}

// A count of 0 still records an outcome, with no error and no messages.
void HistoryRecorder::OnSuccess(const Vexaro::MessageRecord* messages, int count) {
    HistoryOutcome outcome;
    for (int i = 0; i < count; ++i) outcome.messages.push_back(messagingtest::CopyMessage(messages[i]));
    Add(std::move(outcome));
}

}  // namespace messagetest
