/*
 * Opens IPv4 listening sockets and moves bytes over blocking descriptors. Each helper turns system
 * call results into a plain value (a descriptor, a count of 1, 0 or -1, a bool), so that callers
 * need not look at errno. An interrupted call is not a failure here.
 */
#include "sandbox/MessagingServerSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sandbox::imsocket {

int listenOn(const std::string& host, int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    // With port 0 the system picks the port at bind, so it is read back from the socket.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

int waitReadable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    const int result = ::poll(&entry, 1, milliseconds);
    // An interrupted wait reads as "not yet", which lets a polling caller simply go round again.
    if (result < 0) return errno == EINTR ? 0 : -1;
    if (result == 0) return 0;
    return 1;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a vanished peer
        // into an error instead of SIGPIPE.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace sandbox::imsocket
