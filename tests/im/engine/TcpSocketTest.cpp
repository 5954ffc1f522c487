/*
 * Drives the engine's TCP socket over real loopback connections and checks the return codes of
 * Send and the callbacks counted by a recording socket. A test opens the socket, adds it to a
 * handler and turns that handler with RunUntil until a counter moves, while the other end is a
 * plain descriptor the test reads, writes or closes. The tests for lost, refused and timed-out
 * connections then keep the loop turning for a moment, so that a second report of the same event
 * would show in the counter.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "im/engine/EngineTime.h"
#include "tests/im/engine/SocketTestSupport.h"
#include "tests/im/engine/SteppingClock.h"

namespace {

using sockettest::Listener;
using sockettest::RecordingSocket;
using sockettest::RunFor;
using sockettest::RunUntil;

// One way of opening the socket: the flag is handed to Open as its last argument, and the name
// labels a failed check.
struct Mode {
    const char* name;
    bool addressInfo;
};
const Mode kModes[] = {{"address-info", true}, {"IPv4", false}};

// Connects a socket to the listener and accepts the peer.
struct Connection {
    // Declared before the socket, which is built on it: members are destroyed in reverse order, so
    // the handler outlives the socket.
    Vexaro::SocketHandler handler;
    Listener listener;
    RecordingSocket socket{handler};
    int peer = -1;

    // Accepting needs no turn of the loop, since the kernel finishes a loopback handshake by
    // itself; the socket learns of it only in RunUntil. False means the connection is not usable,
    // so callers assert on it.
    bool Open(bool addressInfo = false) {
        if (!socket.Open("127.0.0.1", listener.port(), addressInfo)) return false;
        handler.Add(&socket);
        peer = listener.Accept();
        return peer >= 0 && RunUntil(handler, [&] { return socket.connects == 1; });
    }
    ~Connection() {
        // A test that closes the peer itself sets it back to -1, otherwise this would close the
        // same number again, perhaps after it was reused.
        if (peer >= 0) ::close(peer);
    }
};

TEST(TcpSocket, BytesSentBeforeTheConnectionIsUpLeaveBeforeOnConnect) {
    for (const Mode& mode : kModes) {
        Vexaro::SocketHandler handler;
        Listener listener;
        RecordingSocket socket(handler);
        ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), mode.addressInfo)) << mode.name;
        ASSERT_TRUE(socket.IsConnecting()) << mode.name;
        // While connecting, -3 does not mean the bytes are lost: both pieces reach the peer below,
        // ahead of the "!" sent once the connection is up.
        EXPECT_EQ(socket.Send("early ", 6), -3) << mode.name;
        EXPECT_EQ(socket.Send("bytes", 5), -3) << mode.name;
        handler.Add(&socket);
        ASSERT_TRUE(RunUntil(handler, [&] { return socket.connects == 1; })) << mode.name;
        EXPECT_EQ(socket.pendingAtConnect.load(), 0u) << mode.name;
        EXPECT_EQ(socket.Send("!", 1), 0) << mode.name;
        const int peer = listener.Accept();
        ASSERT_GE(peer, 0);
        std::string received;
        // TCP keeps no message boundaries, so the pieces are gathered until 6 + 5 + 1 = 12 bytes
        // are there.
        ASSERT_TRUE(RunUntil(handler, [&] {
            received += sockettest::ReadAvailable(peer);
            return received.size() >= 12;
        }));
        EXPECT_EQ(received, "early bytes!") << mode.name;
        ::close(peer);
    }
}

TEST(TcpSocket, DataFromThePeerReachesOnRawData) {
    Connection connection;
    ASSERT_TRUE(connection.Open());
    ASSERT_EQ(::send(connection.peer, "pong", 4, 0), 4);
    ASSERT_TRUE(RunUntil(connection.handler, [&] { return connection.socket.Received() == "pong"; }));
}

TEST(TcpSocket, APeerThatClosesIsReportedOnceAndNoShutdownFollows) {
    Connection connection;
    ASSERT_TRUE(connection.Open());
    ::close(connection.peer);
    connection.peer = -1;
    ASSERT_TRUE(RunUntil(connection.handler, [&] { return connection.socket.disconnects == 1; }));
    // A repeated disconnect or delete would happen in these further turns.
    RunFor(connection.handler, 0.2);
    EXPECT_EQ(connection.socket.disconnects, 1);
    EXPECT_EQ(connection.socket.deletes, 1);
    EXPECT_FALSE(connection.handler.Valid(&connection.socket));
    EXPECT_TRUE(connection.socket.Lost());
    EXPECT_TRUE(connection.socket.ShutdownSent());
    // A lost connection answers -2, distinct from -3 while connecting and -1 when the send itself
    // fails.
    EXPECT_EQ(connection.socket.Send("late", 4), -2);
}

TEST(TcpSocket, SendingToAResetPeerFailsWithoutASignalAndIsReportedOnce) {
    Connection connection;
    ASSERT_TRUE(connection.Open());
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly end
    // of stream.
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(connection.peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    ::close(connection.peer);
    connection.peer = -1;
    // The loop is not run, so Send meets the reset first, as soon as it has arrived.
    int result = 0;
    // Sends made before the reset arrives still return 0, so they are repeated; if none fails by
    // the deadline, result stays 0 and the next check fails.
    const double end = Vexaro::MonotonicSeconds() + sockettest::kLimit;
    while (result == 0 && Vexaro::MonotonicSeconds() < end) result = connection.socket.Send("x", 1);
    // SIGPIPE ends a process by default, so a signal raised by these sends would have stopped the
    // test program before this point.
    EXPECT_EQ(result, -1);
    // The loop has not turned since the peer closed, so this report came from within Send; the
    // turns that follow must not add another.
    EXPECT_EQ(connection.socket.disconnects, 1);
    RunFor(connection.handler, 0.1);
    EXPECT_EQ(connection.socket.disconnects, 1);
    EXPECT_FALSE(connection.handler.Valid(&connection.socket));
}

TEST(TcpSocket, ARefusedConnectIsReportedOnce) {
    for (const Mode& mode : kModes) {
        Vexaro::SocketHandler handler;
        sockettest::RefusingPort port;
        RecordingSocket socket(handler);
        // A refusal may show at once, as a false return, or later through the handler; both are
        // accepted.
        const bool opened = socket.Open("127.0.0.1", port.port(), mode.addressInfo);
        if (opened) handler.Add(&socket);
        // The result is left unchecked because the counter cannot move when Open has already
        // failed.
        RunUntil(handler, [&] { return socket.connectFails > 0; });
        RunFor(handler, 0.1);
        // Exactly one report in either case: 1 + 0 when Open fails, 0 + 1 when the callback tells
        // of it. Being told both ways would give 2.
        EXPECT_EQ((opened ? 0 : 1) + socket.connectFails, 1) << mode.name;
        EXPECT_EQ(socket.connects, 0) << mode.name;
        EXPECT_FALSE(handler.Valid(&socket)) << mode.name;
    }
}

// Fills the listener's accept queue: the handshake of any further connect is dropped, so
// that connect stays in progress. Empty when that cannot be arranged.
std::vector<int> FillBacklog(const Listener& listener) {
    std::vector<int> fillers;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.port()));
    for (int i = 0; i < 16; ++i) {
        // Non-blocking, so connect returns at once and the poll below decides whether the
        // handshake went through.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
        pollfd entry{fd, POLLOUT, 0};
        // Nothing within 300 ms means this connect is stuck, so the queue is full. The caller now
        // owns the descriptors, the stuck one included, and closes them.
        if (::poll(&entry, 1, 300) == 0) return fillers;
    }
    // All 16 connects were answered, so the queue never filled.
    for (int fd : fillers) ::close(fd);
    return {};
}

TEST(TcpSocket, AConnectThatNeverCompletesTimesOutOnce) {
    Listener listener(0);
    const std::vector<int> fillers = FillBacklog(listener);
    if (fillers.empty()) GTEST_SKIP() << "the loopback listener's queue could not be filled";

    std::shared_ptr<enginetest::SteppingClock> clock;
    // Timings also fills in clock, which is null until then; the handler built from these timings
    // follows the time the test steps.
    const Vexaro::EngineTimings timings = enginetest::SteppingClock::Timings(clock);
    Vexaro::SocketHandler handler(timings);
    RecordingSocket socket(handler);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), false));
    handler.Add(&socket);
    // Steps one past the limit, so the time-out falls due without a real wait.
    clock->Advance(timings.tcpConnectTimeout + 1);
    EXPECT_TRUE(RunUntil(handler, [&] { return socket.connectFails > 0; }));
    // Not armed again: a second time-out would fall due by now.
    clock->Advance(timings.tcpConnectTimeout + 1);
    RunFor(handler, 0.1);
    // A time-out counts in both counters: once as a time-out and once as a failed connect.
    EXPECT_EQ(socket.connectTimeouts, 1);
    EXPECT_EQ(socket.connectFails, 1);
    EXPECT_EQ(socket.connects, 0);
    EXPECT_FALSE(handler.Valid(&socket));
    EXPECT_EQ(handler.GetCount(), 0u);
    for (int fd : fillers) ::close(fd);
}

TEST(TcpSocket, OutputFromAnotherThreadLeavesInOrder) {
    Connection connection;
    ASSERT_TRUE(connection.Open());
    // More than the kernel takes at once, in pieces of every size up to a few blocks.
    std::string expected;
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> size(1, 3 * Vexaro::TcpSocket::kBlockSize);
    std::vector<std::string> pieces;
    while (expected.size() < 6'000'000) {
        std::string piece(size(random), '\0');
        for (char& c : piece) c = static_cast<char>('a' + random() % 26);
        expected += piece;
        // The piece is appended to expected first, because moving it leaves its contents
        // unspecified.
        pieces.push_back(std::move(piece));
    }
    std::atomic<bool> failed{false};
    // Send runs on this thread while the main thread turns the handler, so both work on the
    // socket's output at once.
    std::thread sender([&] {
        for (const std::string& piece : pieces) {
            if (connection.socket.Send(piece.data(), piece.size()) != 0) failed = true;
        }
    });
    std::string received;
    const bool complete = RunUntil(
        connection.handler,
        [&] {
            // Reading here also makes room: with the peer left unread, the kernel's buffers would
            // fill and the output would stall.
            received += sockettest::ReadAvailable(connection.peer);
            return received.size() >= expected.size();
        },
        30);
    // Joined before the assertion, which returns on failure: destroying a thread that is still
    // joinable terminates the program.
    sender.join();
    ASSERT_TRUE(complete);
    EXPECT_FALSE(failed);
    // Compared as a bool so that a mismatch does not print two strings of six million characters.
    EXPECT_TRUE(received == expected) << "the bytes arrived out of order";
    EXPECT_EQ(connection.socket.OutputPending(), 0u);
}

}  // namespace
