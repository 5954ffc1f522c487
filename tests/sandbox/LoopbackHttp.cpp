/*
 * Makes one raw exchange over a loopback TCP connection: the request bytes go out exactly as
 * given, and the answer comes back unparsed, status line and headers included.
 */
#include "tests/sandbox/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox::loopback {

std::string exchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t count;
        // The loop ends when the server closes or on an error, so a server that keeps the
        // connection open holds the caller here.
        while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return answer;
}

}  // namespace sandbox::loopback
