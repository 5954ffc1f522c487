#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "im/engine/MessageStore.h"

namespace Vexaro {

// Told once the send result of its message is stored (or could not be).
class SendResultWaiter {
  public:
    virtual void OnSendResultStored() = 0;

  protected:
    ~SendResultWaiter() = default;
};

// The send results of the acknowledgements handled together (those of one read from the
// connection, or of one time-out check), stored in one write of the store, so that they
// share a commit instead of taking one each; each waiter hears only once its result is
// committed, so that nothing a listener was told sent is lost by a crash. A batch belongs to
// the thread that opened it; a batch opened inside another on the same thread joins the outer
// one. Without an open batch a result is stored at once.
class SendResultBatch {
  public:
    SendResultBatch();
    // Stores the results and tells their waiters, in the order they were recorded.
    ~SendResultBatch();
    SendResultBatch(const SendResultBatch&) = delete;
    SendResultBatch& operator=(const SendResultBatch&) = delete;

    // Records the result of the stored message messageId (0 or less: nothing to store): a send
    // time above 0 marks it sent with the server's UID, otherwise failed. The waiter (not null)
    // is told when the result is stored, within the batch open on this thread or at once.
    static void Record(int64_t messageId, int64_t sendTime, std::string messageUId, SendResultWaiter* waiter);

  private:
    SendResultBatch* outer_;
    std::vector<MessageStore::SendResult> results_;  // those of stored messages
    std::vector<SendResultWaiter*> waiters_;         // every one, in order
};

}  // namespace Vexaro
