#pragma once

#include <string>

// The blocking sockets of the signalling: every send and receive gives up after the time-out.
namespace voip {

// What an exchange came to: 0 on success, else a failure code of Voip.h with its text.
struct VoipOutcome {
    int code = 0;
    std::string message;
    [[nodiscard]] bool ok() const { return code == 0; }
};

// A UDP socket with the send and receive time-outs and address reuse, bound to localPort on
// any local address; -1 with the outcome (-2 or -3) when it cannot be made or bound.
int openSignallingSocket(int localPort, double timeoutSeconds, VoipOutcome& outcome);
void closeSignallingSocket(int fd);

// Sends the datagram to address:port (dotted IPv4) and waits for the reply that comes from
// there; datagrams from anywhere else are dropped until the time-out. -4 when it cannot be
// sent, -5 when no reply came.
VoipOutcome exchangeDatagram(int fd, const std::string& address, int port, const std::string& datagram,
                             double timeoutSeconds, std::string& reply);

// The navigation request over TCP to host:port (resolved with getaddrinfo); the answer is read
// until the server closes, navigationReplyComplete holds or kNavigationReplyCapacity bytes are
// in, so an answer that arrives in several segments is read whole.
VoipOutcome fetchNavigation(const std::string& host, int port, const std::string& request,
                            double timeoutSeconds, std::string& answer);

}  // namespace voip
