/*
 * Resolves host names and opens blocking TCP sockets. Both public connect functions end in
 * ConnectTo, which hands back a connected descriptor that the caller must close, or -1 with the
 * step that failed. One asks the resolver and tries its addresses in turn, while the other takes a
 * dotted address and needs no resolver.
 */
#include "im/engine/EngineNet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "im/engine/EngineTime.h"
#include "im/engine/Ipv4Address.h"

namespace Vexaro {
namespace {

// A socket of the family with the time-outs set, connected to the address; -1 on failure.
int ConnectTo(int family, int type, int protocol, const sockaddr* address, socklen_t length, double timeoutSeconds,
              ConnectFailure& failure, std::string& error) {
    // SOCK_CLOEXEC sets the flag in the same call, so a fork and exec on another thread cannot
    // inherit the descriptor in between.
    const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        failure = ConnectFailure::Socket;
        error = std::strerror(errno);
        return -1;
    }
    // Must come before connect: on Linux the send time-out also bounds a blocking connect, which
    // would otherwise wait for the kernel's own limit.
    SetSocketTimeouts(fd, timeoutSeconds);
    if (::connect(fd, address, length) != 0) {
        failure = ConnectFailure::Connect;
        // The text is taken before close, which may change errno.
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    failure = ConnectFailure::None;
    return fd;
}

}  // namespace

int ConnectFirstAddress(const std::string& host, int port, double timeoutSeconds, ConnectFailure& failure,
                        std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int resolved = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &results);
    if (resolved != 0 || results == nullptr) {
        failure = ConnectFailure::Resolve;
        error = gai_strerror(resolved);
        return -1;
    }
    int fd = -1;
    failure = ConnectFailure::Connect;
    // A successful attempt does not clear error, so callers must judge by the descriptor and not
    // by this text.
    error = "no address of the host connects";
    // Each address gets the full time-out, so three silent addresses at 30 seconds can take 90.
    // After a total failure the caller sees the outcome of the last one.
    for (const addrinfo* each = results; each != nullptr && fd < 0; each = each->ai_next)
        fd = ConnectTo(each->ai_family, each->ai_socktype, each->ai_protocol, each->ai_addr, each->ai_addrlen,
                       timeoutSeconds, failure, error);
    freeaddrinfo(results);
    return fd;
}

std::string ResolveIpv4(const std::string& host, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int resolved = getaddrinfo(host.c_str(), nullptr, &hints, &results);
    if (resolved != 0 || results == nullptr) {
        if (error != nullptr) *error = gai_strerror(resolved);
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints asked for AF_INET results only.
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(results);
    return text;
}

int ConnectIpv4(const std::string& address, int port, double timeoutSeconds, ConnectFailure& failure,
                std::string& error) {
    const Ipv4Address target(address, port);
    if (!target.IsValid()) {
        failure = ConnectFailure::Resolve;
        return -1;
    }
    return ConnectTo(AF_INET, SOCK_STREAM, 0, target.Address(), target.Length(), timeoutSeconds, failure, error);
}

}  // namespace Vexaro
