/*
 * Accepts and serves connections on one background thread: start() binds the socket and launches
 * acceptLoop(), which checks the stop flag between connections.
 */
#include "sandbox/SerialListener.h"

#include <sys/socket.h>

#include "sandbox/MessagingServerSockets.h"

namespace sandbox {

SerialListener::~SerialListener() {
    stop();
}

int SerialListener::start(const std::string& host, int port, Handler handler) {
    int bound = 0;
    // The members the loop reads are set before the thread exists.
    listenFd_ = imsocket::listenOn(host, port, bound);
    if (listenFd_ < 0) return -1;
    handler_ = std::move(handler);
    port_.store(bound);
    stopping_.store(false);
    thread_ = std::thread([this] { acceptLoop(); });
    return bound;
}

void SerialListener::stop() {
    stopping_.store(true);
    // The join comes before the close because the loop uses listenFd_ until it ends.
    if (thread_.joinable()) thread_.join();
    imsocket::closeFd(listenFd_);
}

void SerialListener::acceptLoop() {
    while (!stopping_.load()) {
        if (imsocket::waitReadable(listenFd_, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        handler_(fd);
        imsocket::closeFd(fd);
    }
}

}  // namespace sandbox
