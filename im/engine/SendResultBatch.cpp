#include "im/engine/SendResultBatch.h"

#include <utility>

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
    if (!results_.empty()) (void)MessageStore::Instance().UpdateSendResults(results_);
    for (SendResultWaiter* waiter : waiters_) waiter->OnSendResultStored();
}

void SendResultBatch::Record(int64_t messageId, int64_t sendTime, std::string messageUId,
                             SendResultWaiter* waiter) {
    SendResultBatch* const open = tOpenBatch;
    if (open == nullptr) {
        if (messageId > 0) (void)MessageStore::Instance().UpdateSendResult(messageId, sendTime, messageUId);
        waiter->OnSendResultStored();
        return;
    }
    if (messageId > 0) open->results_.push_back({messageId, sendTime, std::move(messageUId)});
    open->waiters_.push_back(waiter);
}

}  // namespace Vexaro
