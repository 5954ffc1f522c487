#pragma once

#include <functional>
#include <mutex>

namespace Vexaro {

// The owner's hold on one media transfer, shared between the owner (any thread) and the
// transfer's thread. Cancel ends the transfer as soon as it can: a queued one leaves the
// queue and reports at once, a running one is woken from its socket wait (its descriptor
// is shut down) and reports; either way its OnComplete gets codes::kTransferCancelled and
// nothing it received is kept. Cancelling a transfer that already ended does nothing.
class TransferControl {
  public:
    TransferControl() = default;
    TransferControl(const TransferControl&) = delete;
    TransferControl& operator=(const TransferControl&) = delete;

    void Cancel();
    [[nodiscard]] bool Cancelled();

    // For the transfer code. The socket that Cancel shuts down while it is attached; false
    // (nothing attached) once cancelled. Detach before the descriptor is closed, so that a
    // late Cancel never reaches a reused descriptor.
    [[nodiscard]] bool Attach(int fd);
    void Detach();
    // Run once by the first Cancel, outside the lock: takes a queued transfer out of its
    // queue.
    void SetOnCancel(std::function<void()> onCancel);

  private:
    std::mutex lock_;
    bool cancelled_ = false;          // guarded by lock_
    int fd_ = -1;                     // guarded by lock_
    std::function<void()> onCancel_;  // guarded by lock_
};

}  // namespace Vexaro
