/*
 * Connects a TCP socket without blocking and then moves bytes as the handler reports the
 * descriptor ready. Open starts the connect through StartConnect, and one still in progress is
 * settled later by OnWrite or OnConnectTimeout. Send writes directly while the output queue is
 * empty and queues what the kernel does not take, for OnWrite to flush. A failed send or receive
 * ends in ConnectionLost, which is called without outputLock_ held because its report may come
 * back into this class.
 */
#include "im/engine/TcpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "im/engine/EngineText.h"
#include "im/engine/ISocketHandler.h"
#include "im/engine/Ipv4Address.h"

namespace Vexaro {

namespace {

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// EINTR is counted here too: an interrupted call moved no bytes and can be repeated at the next
// event.
bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool MakeNonBlocking(int descriptor) {
    // The present flags are read first so that O_NONBLOCK is added to them instead of replacing
    // them.
    const int flags = fcntl(descriptor, F_GETFL, 0);
    return flags != -1 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != -1;
}

// Addresses configured on this machine, IPv4-mapped where the system maps them.
AddressList Resolve(const std::string& host, const std::string& service) {
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG | AI_V4MAPPED;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    // On failure the holder stays null, and a null unique_ptr does not call freeaddrinfo.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &results) != 0) results = nullptr;
    return AddressList(results, freeaddrinfo);
}

std::string AddressText(const addrinfo& entry) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = nullptr;
    if (entry.ai_family == AF_INET) {
        address = &reinterpret_cast<const sockaddr_in*>(entry.ai_addr)->sin_addr;
    } else if (entry.ai_family == AF_INET6) {
        address = &reinterpret_cast<const sockaddr_in6*>(entry.ai_addr)->sin6_addr;
    }
    if (address == nullptr || inet_ntop(entry.ai_family, address, text, sizeof text) == nullptr) return {};
    return text;
}

}  // namespace

TcpSocket::TcpSocket(ISocketHandler& handler)
    : VXSocket(handler), receiveBuffer_(std::make_unique<std::array<uint8_t, kBlockSize + 1>>()) {}

TcpSocket::~TcpSocket() {
    // Leaves the handler before the descriptor goes, so that the handler does not keep a pointer
    // to a socket being destroyed.
    if (ISocketHandler* handler = Handler()) handler->Remove(this);
    if (GetSocket() != -1) TcpSocket::Close();
}

bool TcpSocket::Open(const std::string& host, int port, bool addressInfoMode) {
    return addressInfoMode ? OpenAddressInfo(host, port) : OpenIpv4(host, port);
}

bool TcpSocket::OpenAddressInfo(const std::string& host, int port) {
    const std::string service = std::to_string(port);
    // The lookup is synchronous: although the connect does not block, the caller can wait here for
    // name resolution.
    AddressList results = Resolve(host, service);
    if (!results) {
        SetCloseAndDelete();
        return false;
    }
    std::string ipv4;
    std::string ipv6;
    // Keeps the last address text of each family. The texts only decide on the second lookup
    // below; the connect loop uses the entries themselves.
    for (const addrinfo* entry = results.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) ipv4 = AddressText(*entry);
        if (entry->ai_family == AF_INET6) ipv6 = AddressText(*entry);
    }
    if (ipv4.empty() && ipv6.empty()) return false;
    // A numeric IPv4 host that resolved to IPv6 only is reached through its synthesised
    // IPv6 address.
    if (ipv4.empty() && IsDottedNumeric(host)) {
        results = Resolve(ipv6, service);
        if (!results) {
            SetCloseAndDelete();
            return false;
        }
    }
    ClearConnecting();
    const double timeout = Timings().tcpConnectTimeout;
    // Stops at the first address that connects or is in progress. If that attempt fails later, the
    // remaining addresses are not tried; the failure goes to OnConnectFailed.
    for (const addrinfo* entry = results.get(); entry != nullptr; entry = entry->ai_next) {
        const int started = StartConnect(entry->ai_family, entry->ai_socktype, entry->ai_protocol,
                                         entry->ai_addr, entry->ai_addrlen);
        if (started == 1) {
            SetConnected(true);
            return true;
        }
        if (started == 0) {
            connecting_.store(true);
            SetConnectTimeout(timeout);
            return true;
        }
    }
    return false;
}

bool TcpSocket::OpenIpv4(const std::string& host, int port) {
    const Ipv4Address address(host, port);
    const Ipv4Address bindAddress(0);
    const ISocketHandler* handler = Handler();
    // The handler's limit is checked before a descriptor is made, so a full handler costs no
    // socket.
    if (!address.IsValid() || handler == nullptr || handler->GetCount() >= handler->MaxCount()) {
        SetCloseAndDelete();
        return false;
    }
    ClearConnecting();
    const int started = StartConnect(AF_INET, SOCK_STREAM, 0, address.Address(), address.Length());
    if (started == 1) {
        SetConnected(true);
        return true;
    }
    if (started == 0) {
        connecting_.store(true);
        SetConnectTimeout(Timings().tcpConnectTimeout);
        return true;
    }
    SetCloseAndDelete();
    return false;
}

// The new descriptor has one owner at each exit: with 1 or 0 it is attached to this object, and
// with -1 it is closed or was never made, so the caller may go on to the next address.
int TcpSocket::StartConnect(int family, int type, int protocol, const sockaddr* address, socklen_t length) {
    const int descriptor = CreateSocket(family, type, protocol);
    if (descriptor == -1) return -1;
    // select cannot watch a descriptor beyond its fixed sets: refuse it here rather than
    // write past them later.
    if (descriptor >= FD_SETSIZE || !MakeNonBlocking(descriptor)) {
        ::close(descriptor);
        SetCloseAndDelete();
        return -1;
    }
    if (::connect(descriptor, address, length) == 0) {
        Attach(descriptor);
        return 1;
    }
    // errno must be read directly after connect, before another call can change it. EINPROGRESS is
    // the normal answer of a non-blocking connect.
    if (errno == EINPROGRESS) {
        Attach(descriptor);
        return 0;
    }
    ::close(descriptor);
    return -1;
}

void TcpSocket::ClearConnecting() {
    connecting_.store(false);
    SetConnectTimeout(0);
}

void TcpSocket::Close() {
    // The mutex is not recursive, so Close must not be called by code that already holds
    // outputLock_.
    std::lock_guard<std::mutex> lock(outputLock_);
    const int descriptor = GetSocket();
    if (descriptor == -1) return;
    (void)MakeNonBlocking(descriptor);
    // The orderly end of sending goes out once, and only on a connection that still works.
    if (!Lost() && IsConnected() && !shutdownSent_.load()) {
        ::shutdown(descriptor, SHUT_WR);
        shutdownSent_.store(true);
    }
    // Closing a socket with unread input makes Linux send a reset instead of an orderly end, so up
    // to 1000 waiting bytes are discarded. The descriptor was made non-blocking so that this read
    // cannot hang.
    if (!Lost()) {
        char discard[1000];
        (void)::recv(descriptor, discard, sizeof discard, 0);
    }
    VXSocket::Close();
}

bool TcpSocket::IsValid() const {
    return VXSocket::IsValid() && !connecting_.load();
}

int TcpSocket::Send(const void* bytes, size_t count) {
    if (bytes == nullptr && count > 0) return -1;
    const auto* data = static_cast<const uint8_t*>(bytes);
    {
        std::lock_guard<std::mutex> lock(outputLock_);
        // IsValid is false while a connect is in progress, so that state is tested separately to
        // let early output reach the queue.
        if (!IsValid() && !connecting_.load()) return -2;
        if (!IsConnected()) {
            AppendOutput(data, count);
            return -3;
        }
        bool failed = false;
        // Once older bytes are queued, new ones must go behind them; sending directly would put
        // them out of order.
        if (outputPending_.load() > 0) {
            AppendOutput(data, count);
        } else if (count > 0) {
            const ssize_t sent = ::send(GetSocket(), data, count, MSG_NOSIGNAL);
            failed = sent < 0 && !WouldBlock(errno);
            // If 30000 bytes are offered and the kernel takes 12000, the other 18000 are queued.
            // If the send would block, nothing was taken and all 30000 are queued.
            const size_t taken = sent < 0 ? 0 : static_cast<size_t>(sent);
            if (!failed) AppendOutput(data + taken, count - taken);
        }
        if (!failed) {
            if (ISocketHandler* handler = Handler()) handler->Set(this, true, outputPending_.load() > 0);
            return 0;
        }
    }
    // Reported outside the lock: the report may call Send again.
    ConnectionLost(false);
    return -1;
}

void TcpSocket::AppendOutput(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        // The sent space at a block's front is not reused: with readOffset 5000 and count 15480
        // the block is full. In an empty queue, 30000 bytes fill one block with 20480 and put 9520
        // in a second.
        if (output_.empty() || output_.back()->readOffset + output_.back()->count == kBlockSize) {
            output_.push_back(std::make_unique<OutputBlock>());
        }
        OutputBlock& block = *output_.back();
        const size_t end = block.readOffset + block.count;
        const size_t taken = std::min(count, kBlockSize - end);
        std::memcpy(block.bytes.data() + end, bytes, taken);
        block.count += taken;
        outputPending_.fetch_add(taken);
        bytes += taken;
        count -= taken;
    }
}

// False means a hard send error. A full kernel buffer returns true with bytes still pending.
bool TcpSocket::FlushOutput() {
    const int descriptor = GetSocket();
    while (!output_.empty() && descriptor != -1) {
        OutputBlock& block = *output_.front();
        const ssize_t sent =
            ::send(descriptor, block.bytes.data() + block.readOffset, block.count, MSG_NOSIGNAL);
        if (sent < 0) return WouldBlock(errno);
        // Sent bytes move from count to readOffset, so their sum still marks where the data ends.
        // After 8000 of 20480 bytes, they are 8000 and 12480.
        block.readOffset += static_cast<size_t>(sent);
        block.count -= static_cast<size_t>(sent);
        outputPending_.fetch_sub(static_cast<size_t>(sent));
        // A partial send means that the kernel has no more room, so the rest waits for the next
        // writable event.
        if (block.count > 0) return true;
        output_.pop_front();
    }
    return true;
}

void TcpSocket::OnWrite() {
    const int descriptor = GetSocket();
    if (descriptor == -1) return;
    ISocketHandler* handler = Handler();
    // During a connect, writable means only that the attempt has ended; SO_ERROR tells whether it
    // succeeded.
    if (connecting_.load()) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            if (handler != nullptr) handler->Set(this, false, false);
            ClearConnecting();
            SetCloseAndDelete();
            OnConnectFailed();
        } else {
            if (handler != nullptr) handler->Set(this, true, false);
            ClearConnecting();
            SetConnected(true);
        }
        return;
    }
    bool flushed = false;
    {
        std::lock_guard<std::mutex> lock(outputLock_);
        flushed = FlushOutput();
        // Done under the lock: otherwise a Send could queue bytes after the flush and have its
        // request for write events overwritten.
        if (flushed && handler != nullptr) handler->Set(this, true, outputPending_.load() > 0);
    }
    if (!flushed) ConnectionLost(false);
}

void TcpSocket::OnRead() {
    const int descriptor = GetSocket();
    if (descriptor == -1) return;
    const ssize_t received = ::recv(descriptor, receiveBuffer_->data(), kBlockSize, 0);
    // The buffer is reused by the next receive, so OnRawData must copy what it wants to keep.
    if (received > 0) {
        OnRawData(receiveBuffer_->data(), static_cast<size_t>(received));
        return;
    }
    // A spurious wake-up is not a failure.
    if (received < 0 && WouldBlock(errno)) return;
    // Zero bytes means that the peer ended its side; a negative result is a real error.
    ConnectionLost(received == 0);
}

void TcpSocket::ConnectionLost(bool peerClosed) {
    // After the peer has closed, this makes Close and ShutdownSending skip their own shutdown.
    if (peerClosed) shutdownSent_.store(true);
    flushBeforeClose_.store(false);
    SetCloseAndDelete();
    if (SetLost()) OnDisconnect();
}

void TcpSocket::OnOptions(int descriptor) {
    // Linux has no per-socket SIGPIPE option: every send passes MSG_NOSIGNAL instead.
    const int on = 1;
    (void)setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    (void)setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

// OnConnectFailed runs here while IsConnecting is still true; in OnWrite it has already been
// cleared.
void TcpSocket::OnConnectTimeout() {
    SetCloseAndDelete();
    OnConnectFailed();
    ClearConnecting();
}

// The lock keeps this from cutting into a running Send. Reading stays possible, but later sends
// fail, and bytes still queued are not flushed first.
void TcpSocket::ShutdownSending() {
    std::lock_guard<std::mutex> lock(outputLock_);
    const int descriptor = GetSocket();
    if (descriptor == -1 || shutdownSent_.load()) return;
    ::shutdown(descriptor, SHUT_WR);
    shutdownSent_.store(true);
}

}  // namespace Vexaro
