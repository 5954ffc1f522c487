/*
 * Keeps one socket's descriptor and event state in atomics and tells the handler, whose loop acts
 * on them, about each change. A close request, a due connect and an armed time-out are stored on
 * the socket first and flagged on the handler second, so a scan started by the flag finds the
 * state in place. Once the handler is detached, these calls are skipped.
 */
#include "im/engine/VXSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include "im/engine/ISocketHandler.h"

namespace Vexaro {

namespace {

std::atomic<uint64_t> nextUniqueId{1};

}  // namespace

VXSocket::VXSocket(ISocketHandler& handler)
    : handler_(&handler), timings_(handler.Timings()), uniqueId_(nextUniqueId.fetch_add(1)) {}

VXSocket::~VXSocket() {
    if (ISocketHandler* handler = Handler()) handler->Remove(this);
    // Named with its class because dispatch no longer reaches a derived Close from here.
    if (GetSocket() != -1) VXSocket::Close();
}

void VXSocket::Close() {
    if (ISocketHandler* handler = Handler()) handler->Set(this, false, false);
    // The exchange hands the descriptor to one caller alone; a second Close gets -1 and closes
    // nothing.
    const int descriptor = descriptor_.exchange(-1);
    if (descriptor != -1) ::close(descriptor);
}

bool VXSocket::IsValid() const {
    return GetSocket() != -1 && !CloseAndDelete();
}

int VXSocket::Send(const void*, size_t) {
    return -1;
}

void VXSocket::SetCloseAndDelete() {
    closeTime_.store(timings_.Now());
    closeFlag_.store(true);
    if (ISocketHandler* handler = Handler()) handler->SetCheckClose(true);
}

void VXSocket::SetConnected(bool value) {
    callOnConnect_.store(value);
    // Clearing is left to the handler's scan: other sockets may still be due.
    if (!value) return;
    if (ISocketHandler* handler = Handler()) handler->SetCallOnConnect(true);
}

void VXSocket::SetConnectTimeout(double seconds) {
    if (seconds <= 0) {
        timeoutStart_.store(0);
        timeoutLength_.store(0);
        return;
    }
    timeoutStart_.store(timings_.Now());
    timeoutLength_.store(seconds);
    if (ISocketHandler* handler = Handler()) handler->SetCheckTimeouts(true);
}

int VXSocket::CreateSocket(int family, int type, int protocol) {
    const int descriptor = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (descriptor == -1) {
        SetCloseAndDelete();
        return -1;
    }
    // Lent to descriptor_ only so that GetSocket() works inside OnOptions.
    const int previous = descriptor_.exchange(descriptor);
    OnOptions(descriptor);
    descriptor_.store(previous);
    return descriptor;
}

void VXSocket::Attach(int descriptor) {
    descriptor_.store(descriptor);
}

}  // namespace Vexaro
