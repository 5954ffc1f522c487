#include "im/engine/SendResultBatch.h"

#include <utility>

#include "im/engine/MessageStore.h"

namespace Vexaro {

namespace {

// The batch open on this thread, if any.
thread_local SendResultBatch* tOpenBatch = nullptr;

}  // namespace

SendResultBatch::SendResultBatch() : outer_(tOpenBatch) {
    if (outer_ == nullptr) tOpenBatch = this;
}

SendResultBatch::~SendResultBatch() {
    if (outer_ != nullptr) return;
    // Closed before the waiters hear: what they start (the next send, another result) is
    // not held back in a batch that is being finished.
    tOpenBatch = nullptr;
    if (entries_.empty()) return;
    Store(entries_);
    for (const Entry& entry : entries_) entry.waiter->OnSendResultStored();
}

void SendResultBatch::Record(int64_t messageId, int64_t sendTime, std::string messageUId,
                             SendResultWaiter* waiter) {
    if (SendResultBatch* open = tOpenBatch) {
        open->entries_.push_back({messageId, sendTime, std::move(messageUId), waiter});
        return;
    }
    if (messageId > 0) (void)MessageStore::Instance().UpdateSendResult(messageId, sendTime, messageUId);
    waiter->OnSendResultStored();
}

void SendResultBatch::Store(const std::vector<Entry>& entries) {
    std::vector<MessageStore::SendResult> results;
    results.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (entry.messageId > 0) results.push_back({entry.messageId, entry.sendTime, entry.messageUId});
    }
    if (!results.empty()) (void)MessageStore::Instance().UpdateSendResults(results);
}

}  // namespace Vexaro
