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

// A UDP socket bound to localPort on any local address without address reuse; -1 with the
// outcome (-2 or -3) when it cannot be made or bound, as while any other socket holds the port.
int bindCallPort(int localPort, VoipOutcome& outcome);
// Gives a socket of bindCallPort the send and receive time-outs, and allows address reuse
// from now on, so that the call's media can bind the own address on the same port; a later
// bindCallPort on the port is still refused.
void prepareSignallingSocket(int fd, double timeoutSeconds);
// Both of the above; -1 with the outcome (-2 or -3) when the socket cannot be made or bound.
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
