/*
 * Speaks HTTP by hand over plain sockets, on one thread that accepts a connection, reads a
 * request, stores its bytes and answers before it accepts the next. The test's thread reads the
 * stored requests under a mutex and ends the serving through the atomic stopping_, which the loops
 * look at between polls. Answers are written with send(), whose false result tells them to give
 * up, as endlessBody() does.
 */
#include "tests/platform/net/RawHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace nettest {
namespace {

// Port 0 lets the system pick a free port, which getsockname() reads back. The socket does not
// listen yet, so connections are refused until the caller calls listen().
int boundLoopbackSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int millis) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, millis) > 0;
}

// Lowercasing keeps the length, so an offset found in the copy fits head too. For "POST /
// HTTP/1.1\r\nContent-Length: 5" the match is at 15 and strtoul starts 17 characters on, skips the
// space and gives 5. Without the field the body counts as empty.
size_t contentLength(const std::string& head) {
    std::string lower(head);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

}  // namespace

RawHttpPeer::RawHttpPeer(Answer answer) : answer_(std::move(answer)) {
    listener_ = boundLoopbackSocket(port_);
    ::listen(listener_, 64);
    thread_ = std::thread([this] { serve(); });
}

RawHttpPeer::~RawHttpPeer() {
    // The flag comes first, or join() would wait for a loop that never ends; the listener is
    // closed only after the thread has stopped polling it.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpPeer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void RawHttpPeer::serve() {
    while (!stopping_) {
        if (!readable(listener_, 20)) continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        handle(connection);
        ::close(connection);
    }
}

void RawHttpPeer::handle(int connection) {
    std::string received;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    while (!stopping_ && readable(connection, 5000)) {
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) headEnd = received.find("\r\n\r\n");
        // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes announcing 5 more is complete
        // at 69.
        if (headEnd != std::string::npos &&
            received.size() >= headEnd + 4 + contentLength(received.substr(0, headEnd)))
            break;
    }
    {
        // Stored before the answer goes out, so a client that has its response finds its request
        // in requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(received);
    }
    if (answer_) {
        answer_(*this, connection, received);
        return;
    }
    send(connection, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

bool RawHttpPeer::send(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        if (stopping_) return false;
        pollfd entry{connection, POLLOUT, 0};
        // While the client reads nothing the poll times out, and the loop looks at stopping_
        // again.
        if (::poll(&entry, 1, 20) <= 0) continue;
        // MSG_NOSIGNAL turns a vanished client into an error result instead of a SIGPIPE that
        // would end the test process.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

RawHttpPeer::Answer endlessBody(Framing framing) {
    return [framing](RawHttpPeer& peer, int connection, const std::string&) {
        constexpr size_t kPiece = 64 * 1024;
        constexpr size_t kPeerLimit = size_t(1) << 30;
        std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        if (framing == Framing::AnnouncedLength) head += "Content-Length: 1099511627776\r\n";
        if (!peer.send(connection, head + "\r\n")) return;
        std::string piece(kPiece, 'x');
        // 10000 is the chunk's size in hexadecimal, 65536 bytes, and must change together with
        // kPiece.
        if (framing == Framing::Chunked) piece = "10000\r\n" + piece + "\r\n";
        for (size_t sent = 0; sent < kPeerLimit; sent += kPiece) {
            if (!peer.send(connection, piece)) return;
        }
    };
}

ClosedPort::ClosedPort() {
    socket_ = boundLoopbackSocket(port_);
}

ClosedPort::~ClosedPort() {
    ::close(socket_);
}

std::string ClosedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace nettest
