/*
 * Connects a blocking TCP socket to a loopback port and exchanges frames over it, using one mask
 * for both encoding and decoding. Incoming bytes are fed to a decoder that lives as long as the
 * peer, so a frame may arrive in pieces or several at once. readUntilClosed reads the socket
 * directly, so bytes that nextFrame has already fed to the decoder do not appear in its result.
 * The two free functions build bodies that sendFrame can wrap.
 */
#include "tests/sandbox/MessagingTestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace sandbox::testing {

MessagingTestPeer::MessagingTestPeer(int port, ImMask mask) : mask_(mask), decoder_(mask) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect leaves fd_ at -1, which is what connected() tests and what makes the
    // destructor skip the close.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

MessagingTestPeer::~MessagingTestPeer() {
    if (fd_ >= 0) ::close(fd_);
}

bool MessagingTestPeer::sendRaw(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false return; without it SIGPIPE
    // would end the whole test process. A partial send also counts as failure.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool MessagingTestPeer::sendFrame(uint8_t type, uint8_t qos, const std::string& body) {
    return sendRaw(encodeImFrame({type, false, qos, body}, mask_));
}

std::optional<ImFrame> MessagingTestPeer::nextFrame(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        ImFrame frame;
        // The decoder is asked before the socket because one recv may have brought several frames,
        // and poll would then wait for bytes that are already here.
        const auto result = decoder_.next(frame);
        if (result == ImFrameDecoder::Result::Frame) return frame;
        if (result == ImFrameDecoder::Result::Corrupt) return std::nullopt;
        // The remaining time is worked out anew each round, so a slow trickle of partial frames
        // cannot stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
        if (count <= 0) return std::nullopt;
        decoder_.feed(buffer, static_cast<size_t>(count));
    }
}

std::string MessagingTestPeer::readUntilClosed(double seconds, bool& closed) {
    closed = false;
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd_, POLLIN, 0};
        // Short waits of 20 ms bring the loop back to its deadline check even when the peer stays
        // silent.
        if (::poll(&entry, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
        // Both an orderly close (0) and an error such as a reset (-1) count as closed.
        if (count <= 0) {
            closed = true;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return bytes;
}

std::string connectBody(const std::string& clientId, const std::string& userName,
                        const std::string& password) {
    ImBodyWriter body;
    body.text("Vexbox").u8(3).u8(0xE4).u8(10).u8(0);
    body.text(clientId).text("CONNECT").text("iOS-info-2.5.2").text(userName).text(password);
    return body.bytes();
}

std::string requestBody(const std::string& topic, const std::string& targetId, uint16_t messageId,
                        const std::string& payload) {
    ImBodyWriter body;
    body.raw(std::string(8, '\0')).text(topic).text(targetId).u16(messageId).raw(payload);
    std::string bytes = body.bytes();
    // The check is computed while the first eight bytes are still zero and then written over them,
    // so this must stay the last change to the body.
    const std::string check = imCheckField(bytes);
    bytes.replace(0, 8, check);
    return bytes;
}

}  // namespace sandbox::testing
