/*
 * Gives the socket tests kernel-backed peers, a socket that records its events, and helpers that
 * step the loop or read a peer under a time limit. The loop runs only while a test calls RunUntil
 * or RunFor, so peers are read without blocking or with a bounded poll; a blocking read on the
 * same thread would stop the loop that has to feed it.
 */
#include "tests/im/engine/SocketTestSupport.h"

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "im/engine/EngineTime.h"

namespace sockettest {

namespace {

// Port 0 lets the kernel pick a free port, which getsockname then reads back. On failure the
// result is -1 and port keeps its value.
int BoundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

Listener::Listener(int backlog) {
    fd_ = BoundLoopbackSocket(port_);
    // From here the kernel completes handshakes on its own, so a client can connect before Accept
    // is called, even on the same thread.
    if (fd_ >= 0) ::listen(fd_, backlog);
}

Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}

int Listener::Accept(double seconds) {
    pollfd entry{fd_, POLLIN, 0};
    // A timeout gives 0 and an error -1, and both end as -1 here.
    if (::poll(&entry, 1, static_cast<int>(seconds * 1000)) != 1) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

RefusingPort::RefusingPort() {
    fd_ = BoundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordingSocket::OnConnect() {
    // Stored before the count goes up, so a test that waits for connects finds the value already
    // set.
    pendingAtConnect = OutputPending();
    ++connects;
}

void RecordingSocket::OnConnectTimeout() {
    ++connectTimeouts;
    // The base handling still runs; the count only comes on top.
    Vexaro::TcpSocket::OnConnectTimeout();
}

void RecordingSocket::OnRawData(const uint8_t* bytes, size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    received_.append(reinterpret_cast<const char*>(bytes), count);
}

std::string RecordingSocket::Received() {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

bool RunUntil(Vexaro::SocketHandler& handler, const std::function<bool()>& predicate, double seconds) {
    const double end = Vexaro::MonotonicSeconds() + seconds;
    // The predicate is checked before the time, so a condition met by the last step still counts,
    // and one that already holds runs no step.
    while (!predicate()) {
        if (Vexaro::MonotonicSeconds() > end) return false;
        handler.Select(0, 10'000);
    }
    return true;
}

void RunFor(Vexaro::SocketHandler& handler, double seconds) {
    RunUntil(
        handler, [] { return false; }, seconds);
}

std::string ReadAvailable(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // The end of the stream and "nothing there yet" look the same to the caller, who must peek
        // to tell them apart.
        if (count <= 0) return text;
        text.append(buffer, static_cast<size_t>(count));
    }
}

bool WaitForEndOfStream(int fd, std::string& received, double seconds) {
    const double end = Vexaro::MonotonicSeconds() + seconds;
    char buffer[65536];
    while (Vexaro::MonotonicSeconds() < end) {
        pollfd entry{fd, POLLIN, 0};
        // Short 50 ms waits bring the loop back to its deadline.
        if (::poll(&entry, 1, 50) != 1) continue;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count == 0) return true;
        // EAGAIN only means no data after all; another error, such as a reset, is not an orderly
        // end.
        if (count < 0 && errno != EAGAIN) return false;
        if (count > 0) received.append(buffer, static_cast<size_t>(count));
    }
    return false;
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

// Changes the limit for the whole process and does not put it back. With a soft limit of 1024 and
// a hard one of 4096, a count of 1088 sets the soft limit to 1088; a higher soft limit is left
// alone.
bool RaiseDescriptorLimit(size_t count) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= count) return true;
    if (limit.rlim_max < count) return false;
    limit.rlim_cur = count;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace sockettest
