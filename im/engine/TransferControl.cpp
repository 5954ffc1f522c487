/*
 * Lets one thread stop a transfer running on another: a flag, the attached descriptor and a
 * callback share one mutex, and Cancel acts on all three.
 */
#include "im/engine/TransferControl.h"

#include <sys/socket.h>

namespace Vexaro {

void TransferControl::Cancel() {
    std::function<void()> onCancel;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (cancelled_) return;
        cancelled_ = true;
        // Wakes the transfer's thread from a wait on the socket; it closes the descriptor.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        onCancel = std::move(onCancel_);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        onCancel_ = nullptr;
    }
    if (onCancel) onCancel();
}

bool TransferControl::Cancelled() {
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
}

bool TransferControl::Attach(int fd) {
    std::lock_guard<std::mutex> guard(lock_);
    // Checked under the same lock as Cancel, so a cancel either precedes the attach or finds the
    // descriptor.
    if (cancelled_) return false;
    fd_ = fd;
    return true;
}

void TransferControl::Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    fd_ = -1;
}

void TransferControl::SetOnCancel(std::function<void()> onCancel) {
    std::lock_guard<std::mutex> guard(lock_);
    onCancel_ = std::move(onCancel);
}

}  // namespace Vexaro
