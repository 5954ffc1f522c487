/*
 * Carries the signalling's two kinds of traffic: one UDP request with its reply on the call port,
 * and one HTTP request over TCP. The UDP socket is bound first without address reuse and only then
 * prepared with time-outs and reuse; the caller keeps the descriptor, passes it to each exchange
 * and closes it. The TCP function opens and closes its own socket on every path. No state is kept
 * between calls, and failures come back as a code with the system's text.
 */
#include "protocol-stack/Voip/VoipSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "protocol-stack/Voip/Voip.h"
#include "protocol-stack/Voip/VoipDatagram.h"
#include "protocol-stack/Voip/VoipNavigation.h"

namespace voip {
namespace {

// Splits the seconds into whole seconds and microseconds: 2.5 becomes 2 and 500000. As a socket
// time-out, a value of zero means waiting without limit, not giving up at once.
timeval signallingTimeval(double seconds) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(seconds);
    value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(value.tv_sec)) * 1e6);
    return value;
}

void setSignallingTimeouts(int fd, double seconds) {
    const timeval value = signallingTimeval(seconds);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

// The error number comes in as an argument, so errno is read at the failing call, before logging
// or close can change it.
VoipOutcome systemFailure(int code, int error) {
    return {code, std::strerror(error)};
}

using SignallingClock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative time-out as "wait for ever"; a deadline already past
// then makes poll return at once.
int millisecondsLeft(SignallingClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SignallingClock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

SignallingClock::time_point deadlineAfter(double seconds) {
    return SignallingClock::now() +
           std::chrono::duration_cast<SignallingClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The caller owns the returned descriptor. The outcome is written on both paths, so a failure left
// from an earlier attempt does not survive a success.
int bindCallPort(int localPort, VoipOutcome& outcome) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        outcome = systemFailure(kVoipSocketFailed, errno);
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(localPort));
    // Bound without address reuse, the port is refused while any other socket holds it: a
    // port shared with another process's socket would hand it our replies (the newest bind on
    // a port receives its datagrams).
    if (!isUsablePort(localPort) || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // With an unusable port bind is not called and errno would be stale, so EINVAL stands in
        // for it. The outcome is filled before close, which may change errno.
        outcome = systemFailure(kVoipBindFailed, isUsablePort(localPort) ? errno : EINVAL);
        ::close(fd);
        return -1;
    }
    outcome = {};
    return fd;
}

void prepareSignallingSocket(int fd, double timeoutSeconds) {
    setSignallingTimeouts(fd, timeoutSeconds);
    // The port is ours now: the call's media may bind the own address on it beside us.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
}

// Binding must come before preparing: reuse set ahead of the bind would give up the exclusive
// claim on the port.
int openSignallingSocket(int localPort, double timeoutSeconds, VoipOutcome& outcome) {
    const int fd = bindCallPort(localPort, outcome);
    if (fd < 0) {
        std::fprintf(stderr,
                     outcome.code == kVoipBindFailed ? "bind eror: %s\n" : "create sokcet fail.(%s)\n",
                     outcome.message.c_str());
        return -1;
    }
    prepareSignallingSocket(fd, timeoutSeconds);
    return fd;
}

void closeSignallingSocket(int fd) {
    if (fd >= 0) ::close(fd);
}

// Sends once, without repeating the datagram, then polls until the asked peer answers or the
// deadline passes. The reply is written only on success; on failure the caller's string keeps its
// old content.
VoipOutcome exchangeDatagram(int fd, const std::string& address, int port, const std::string& datagram,
                             double timeoutSeconds, std::string& reply) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (!isDottedIpv4(address) || !isUsablePort(port) ||
        ::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        std::fprintf(stderr, "voip: refused to send to an unusable address or port\n");
        return {kVoipSendFailed, "no usable destination address and port"};
    }
    to.sin_port = htons(static_cast<uint16_t>(port));
    const ssize_t sent =
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (sent <= 0) {
        // A send that returns 0 sets no errno, so EIO is reported in its place.
        const auto failure = systemFailure(kVoipSendFailed, sent < 0 ? errno : EIO);
        std::fprintf(stderr, "sokcet sendto fail(%ld).(%s)\n", static_cast<long>(sent),
                     failure.message.c_str());
        return failure;
    }
    // The deadline is fixed once, before the loop, so that dropped datagrams and interrupted waits
    // use up the time instead of starting it again. After 10 of 30 seconds, the next poll waits at
    // most 20.
    const auto deadline = deadlineAfter(timeoutSeconds);
    char buffer[kReplyCapacity];
    for (;;) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, millisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // poll returns 0 on time-out without setting errno; EAGAIN supplies the text that a
            // timed-out recvfrom would have given.
            const auto failure = systemFailure(kVoipNoReply, ready == 0 ? EAGAIN : errno);
            std::fprintf(stderr, "sokcet recvfrom fail(%d).(%s)\n", -1, failure.message.c_str());
            return failure;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // poll can report a datagram that is gone by the time it is read. Without MSG_DONTWAIT the
        // read could then block for the socket's own time-out, past the deadline. A datagram
        // longer than the buffer is cut to kReplyCapacity bytes.
        const ssize_t received = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            const auto failure = systemFailure(kVoipNoReply, errno);
            std::fprintf(stderr, "sokcet recvfrom fail(%ld).(%s)\n", static_cast<long>(received),
                         failure.message.c_str());
            return failure;
        }
        // Only the asked peer answers: anything else on the port (a forgery, a stray media
        // datagram) is not a reply.
        if (from.sin_family != AF_INET || from.sin_addr.s_addr != to.sin_addr.s_addr ||
            from.sin_port != to.sin_port) {
            std::fprintf(stderr, "voip: dropped a datagram from another address than the one asked\n");
            continue;
        }
        // A datagram of no bytes from the peer also counts as a reply and leaves the string empty.
        reply.assign(buffer, static_cast<size_t>(received));
        return {};
    }
}

VoipOutcome fetchNavigation(const std::string& host, int port, const std::string& request,
                            double timeoutSeconds, std::string& answer) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); failed != 0) {
        std::fprintf(stderr, "gethostbyname return null, %s\n", ::gai_strerror(failed));
        return {kVoipNavigationFailed, ::gai_strerror(failed)};
    }
    int fd = -1;
    int lastError = 0;
    // Tries each resolved address in turn, IPv6 or IPv4, until one connects. A failed attempt
    // resets fd to -1, which after the loop means that none connected; lastError then holds the
    // reason of the last attempt.
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            std::fprintf(stderr, "create socket fail, %s\n", std::strerror(lastError));
            continue;
        }
        // Set before connect, because on Linux the send time-out limits the connection attempt
        // too. It applies to each call separately, not to the whole fetch.
        setSignallingTimeouts(fd, timeoutSeconds);
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) break;
        lastError = errno;
        std::fprintf(stderr, "connect failed, %s\n", std::strerror(lastError));
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0) return systemFailure(kVoipNavigationFailed, lastError);

    size_t written = 0;
    while (written < request.size()) {
        // send may take only part of the request, so the loop continues from what was written.
        // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would end
        // the process.
        const ssize_t sent = ::send(fd, request.data() + written, request.size() - written, MSG_NOSIGNAL);
        if (sent <= 0) {
            const auto failure = systemFailure(kVoipNavigationFailed, sent < 0 ? errno : EIO);
            std::fprintf(stderr, "send fail, %s\n", failure.message.c_str());
            ::close(fd);
            return failure;
        }
        written += static_cast<size_t>(sent);
    }
    // One read is not enough: TCP may deliver the answer in several segments.
    answer.clear();
    char buffer[kNavigationReplyCapacity];
    while (!navigationReplyComplete(answer)) {
        // Asks only for the room left, so the answer cannot outgrow the capacity: with 1000 bytes
        // in, at most 20 more are read.
        const ssize_t received = ::recv(fd, buffer, kNavigationReplyCapacity - answer.size(), 0);
        // A close by the server is not a failure here: the answer goes back as far as it came,
        // even empty, and its reader must judge it.
        if (received == 0) break;
        if (received < 0) {
            if (errno == EINTR) continue;
            const auto failure = systemFailure(kVoipNavigationFailed, errno);
            std::fprintf(stderr, "recv fail, %s\n", failure.message.c_str());
            ::close(fd);
            return failure;
        }
        answer.append(buffer, static_cast<size_t>(received));
    }
    ::close(fd);
    return {};
}

}  // namespace voip
