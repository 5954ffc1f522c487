/*
 * Steps the select loop by hand over real loopback connections and checks which sockets it keeps,
 * closes and lets go of. Nearly every test opens a socket, queues it with Add and runs steps until
 * an event counter or Valid shows the outcome. Nothing moves between steps, so a test decides
 * exactly what is pending when it asks for a close or breaks something. Handlers are declared
 * ahead of their sockets because locals go in reverse order, and a socket still refers to its
 * handler; the last test turns that order round on purpose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/im/engine/SocketTestSupport.h"
#include "tests/im/engine/SteppingClock.h"

namespace {

using sockettest::Listener;
using sockettest::RecordingSocket;
using sockettest::RunFor;
using sockettest::RunUntil;

// Asking for the descriptor flags changes nothing and fails only when the number is not open.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// A listening socket served by the loop: counts the connections it accepts.
class AcceptingSocket : public Vexaro::VXSocket {
  public:
    // The caller passes a dup of the listener's descriptor, so this socket and the Listener each
    // have a number of their own to close.
    AcceptingSocket(Vexaro::ISocketHandler& handler, int listeningFd) : VXSocket(handler) {
        Attach(listeningFd);
    }
    void OnOptions(int) override {}
    void OnRead() override {
        // Takes one connection per call. A connection still queued keeps the descriptor readable,
        // so select reports it again on the next step.
        const int fd = ::accept4(GetSocket(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ++accepted;
            ::close(fd);
        }
    }
    int accepted = 0;
};

// Gives a client descriptor that the caller must close, or -1. The dup stays valid after the probe
// and its handler go at the return. No loop step is needed, because the kernel completes the
// handshake with a listening port by itself.
int ConnectTo(int port) {
    Vexaro::SocketHandler handler;
    RecordingSocket probe(handler);
    if (!probe.Open("127.0.0.1", port, false)) return -1;
    const int fd = ::dup(probe.GetSocket());
    return fd;
}

TEST(SocketHandler, CloseFlushesQueuedOutputAndThenShutsDown) {
    Vexaro::SocketHandler handler;
    Listener listener;
    RecordingSocket socket(handler);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), false));
    handler.Add(&socket);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RunUntil(handler, [&] { return socket.connects == 1; }));
    // The peer reads only inside the predicate below, so whatever the kernel's buffers cannot take
    // is still queued when the close is asked for.
    const std::string payload(3'000'000, 'q');
    ASSERT_EQ(socket.Send(payload.data(), payload.size()), 0);
    socket.SetCloseAndDelete();
    std::string received;
    bool ended = false;
    // Each check also drains the peer, which makes room for the next step to write. The peek gives
    // 0 only at the end of the stream; with MSG_PEEK, a byte that arrived meanwhile stays for the
    // next read and is not lost from the total.
    ASSERT_TRUE(RunUntil(handler, [&] {
        received += sockettest::ReadAvailable(peer);
        char probe;
        ended = ::recv(peer, &probe, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
        return ended && !handler.Valid(&socket);
    }));
    EXPECT_EQ(received.size(), payload.size());
    EXPECT_EQ(socket.GetSocket(), -1);
    EXPECT_EQ(socket.deletes, 1);
    ::close(peer);
}

// Regression: a connected socket whose output never drains used to stay in the loop
// forever after asking to close.
TEST(SocketHandler, CloseGivesUpFlushingAfterTheGrace) {
    // Timings fills in the clock that the handler's timings use, so the grace can pass without
    // waiting for it.
    std::shared_ptr<enginetest::SteppingClock> clock;
    const Vexaro::EngineTimings timings = enginetest::SteppingClock::Timings(clock);
    Vexaro::SocketHandler handler(timings);
    Listener listener;
    RecordingSocket socket(handler);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), false));
    handler.Add(&socket);
    const int peer = listener.Accept();  // never reads
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RunUntil(handler, [&] { return socket.connects == 1; }));
    const std::string payload(64'000'000, 'z');
    ASSERT_EQ(socket.Send(payload.data(), payload.size()), 0);
    RunFor(handler, 0.05);
    // Guards the premise: had the output drained already, the close would end by flushing and the
    // grace would go untested.
    ASSERT_GT(socket.OutputPending(), 0u);
    socket.SetCloseAndDelete();
    // Stepped only after the close request, to one second past the grace. RunUntil's own limit
    // still counts real time.
    clock->Advance(timings.closeFlushGrace + 1);
    EXPECT_TRUE(RunUntil(handler, [&] { return !handler.Valid(&socket); }));
    EXPECT_EQ(socket.GetSocket(), -1);
    ::close(peer);
}

// Regression: every socket of the loop that was not connected used to be closed when any
// one of them asked to close.
TEST(SocketHandler, OnlyTheSocketThatAskedToCloseIsClosed) {
    Vexaro::SocketHandler handler;
    Listener served;
    AcceptingSocket acceptor(handler, ::dup(served.fd()));
    handler.Add(&acceptor);
    Listener listener;
    RecordingSocket socket(handler);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), false));
    handler.Add(&socket);
    ASSERT_TRUE(RunUntil(handler, [&] { return socket.connects == 1; }));
    socket.SetCloseAndDelete();
    ASSERT_TRUE(RunUntil(handler, [&] { return !handler.Valid(&socket); }));
    EXPECT_TRUE(handler.Valid(&acceptor));
    // Valid shows only that the loop still knows the acceptor; a fresh connection shows that it
    // still watches the descriptor.
    const int client = ConnectTo(served.port());
    ASSERT_GE(client, 0);
    EXPECT_TRUE(RunUntil(handler, [&] { return acceptor.accepted == 1; }));
    ::close(client);
}

// Regression: a descriptor at or above FD_SETSIZE used to be written past the select sets.
TEST(SocketHandler, ADescriptorBeyondTheSelectSetsIsRefusedAsAFailedConnect) {
    // With FD_SETSIZE at 1024 this allows numbers up to 1087, which leaves room for 1034 below.
    // dup2 fails for a number at or above the limit.
    if (!sockettest::RaiseDescriptorLimit(FD_SETSIZE + 64))
        GTEST_SKIP() << "the descriptor limit cannot be raised";
    Listener listener;
    const int low = ConnectTo(listener.port());
    ASSERT_GE(low, 0);
    const int high = FD_SETSIZE + 10;
    // dup2 places a live connection at the chosen number without filling all the numbers below it.
    ASSERT_EQ(::dup2(low, high), high);
    ::close(low);

    Vexaro::SocketHandler handler;
    RecordingSocket socket(handler);
    socket.Attach(high);
    handler.Add(&socket);
    // A single step without waiting must refuse the socket, report the failed connect and close
    // the descriptor, which is why the test does not close high itself.
    handler.Select(0, 0);
    EXPECT_EQ(socket.connectFails, 1);
    EXPECT_EQ(socket.connects, 0);
    EXPECT_EQ(socket.deletes, 1);
    EXPECT_FALSE(handler.Valid(&socket));
    EXPECT_EQ(handler.GetCount(), 0u);
    EXPECT_FALSE(IsOpen(high));
    handler.Set(&socket, true, true);  // a late call does nothing
}

TEST(SocketHandler, OpenRefusesADescriptorBeyondTheSelectSets) {
    // Without the higher limit, Open would fail for want of any free descriptor, and the refusal
    // would not be what is tested.
    if (!sockettest::RaiseDescriptorLimit(FD_SETSIZE + 64))
        GTEST_SKIP() << "the descriptor limit cannot be raised";
    Listener listener;
    // Take every descriptor below FD_SETSIZE so that the next socket lands above it.
    std::vector<int> fillers;
    // dup gives the lowest free number, so the loop fills every gap upwards and stops once
    // FD_SETSIZE - 1 is taken.
    for (;;) {
        const int fd = ::dup(0);
        if (fd < 0) break;
        fillers.push_back(fd);
        if (fd >= FD_SETSIZE - 1) break;
    }
    Vexaro::SocketHandler handler;
    RecordingSocket socket(handler);
    const bool opened = socket.Open("127.0.0.1", listener.port(), false);
    // Taken while the fillers are still open. With FD_SETSIZE at 1024, a refused descriptor left
    // open would hold 1024 and push this one to 1025.
    const int probe = ::dup(0);
    for (int fd : fillers) ::close(fd);
    EXPECT_FALSE(opened);
    EXPECT_EQ(socket.GetSocket(), -1);
    EXPECT_TRUE(socket.CloseAndDelete());
    // The refused descriptor (the first above the fillers) was closed again.
    EXPECT_EQ(probe, FD_SETSIZE);
    if (probe >= 0) ::close(probe);
}

TEST(SocketHandler, ADescriptorClosedBehindTheLoopsBackIsDroppedAndTheLoopGoesOn) {
    Vexaro::SocketHandler handler;
    Listener listener;
    RecordingSocket broken(handler);
    ASSERT_TRUE(broken.Open("127.0.0.1", listener.port(), false));
    handler.Add(&broken);
    ASSERT_TRUE(RunUntil(handler, [&] { return broken.connects == 1; }));
    const int brokenFd = broken.GetSocket();

    RecordingSocket healthy(handler);
    ASSERT_TRUE(healthy.Open("127.0.0.1", listener.port(), false));
    handler.Add(&healthy);
    ASSERT_TRUE(RunUntil(handler, [&] { return healthy.connects == 1; }));
    // The first connection was complete before the second was opened, so they are accepted in that
    // order: broken's peer, then healthy's.
    const int peer = listener.Accept();
    const int healthyPeer = listener.Accept();
    ASSERT_GE(healthyPeer, 0);

    ::close(brokenFd);
    // One closed number makes select fail with EBADF for the whole set, so the loop has to find
    // and drop it before any other socket is served.
    ASSERT_TRUE(RunUntil(handler, [&] { return !handler.Valid(&broken); }));
    EXPECT_EQ(broken.deletes, 1);
    broken.Attach(-1);  // already closed; keep its destructor away from the number

    ASSERT_EQ(::send(healthyPeer, "still", 5, 0), 5);
    EXPECT_TRUE(RunUntil(handler, [&] { return healthy.Received() == "still"; }));
    ::close(peer);
    ::close(healthyPeer);
}

TEST(SocketHandler, CountsQueuedSocketsAndRemovesThemFromAnyQueue) {
    Vexaro::SocketHandler handler;
    EXPECT_EQ(handler.MaxCount(), 1024u);
    auto socket = std::make_unique<RecordingSocket>(handler);
    handler.Add(socket.get());
    EXPECT_EQ(handler.GetCount(), 1u);
    // Add only queues: the socket counts at once but is not valid until a step takes it in.
    EXPECT_FALSE(handler.Valid(socket.get()));
    socket.reset();  // leaves the add queue
    EXPECT_EQ(handler.GetCount(), 0u);

    // A socket without a descriptor is let go of on the next step.
    RecordingSocket empty(handler);
    handler.Add(&empty);
    handler.Select(0, 0);
    EXPECT_EQ(empty.deletes, 1);
    EXPECT_EQ(handler.GetCount(), 0u);
}

// Regression: closing a socket after taking it out of the loop used to leave its
// descriptor in the select sets.
TEST(SocketHandler, ASocketDeletedDuringTheLoopLeavesNoDescriptorBehind) {
    Vexaro::SocketHandler handler;
    Listener listener;
    auto socket = std::make_unique<RecordingSocket>(handler);
    ASSERT_TRUE(socket->Open("127.0.0.1", listener.port(), false));
    handler.Add(socket.get());
    ASSERT_TRUE(RunUntil(handler, [&] { return socket->connects == 1; }));
    socket.reset();
    // A zero result means the 20 ms ran out with nothing ready; a closed number left in the sets
    // would make select fail instead.
    EXPECT_EQ(handler.Select(0, 20'000), 0);  // waited quietly: no stale descriptor
}

TEST(SocketHandler, AHandlerDestroyedFirstClosesAndDetachesItsSockets) {
    Listener listener;
    auto handler = std::make_unique<Vexaro::SocketHandler>();
    RecordingSocket socket(*handler);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.port(), false));
    handler->Add(&socket);
    ASSERT_TRUE(RunUntil(*handler, [&] { return socket.connects == 1; }));
    handler.reset();
    EXPECT_EQ(socket.GetSocket(), -1);
    // The link must be cleared, since the socket outlives the handler and its destructor would
    // otherwise reach a destroyed object.
    EXPECT_EQ(socket.Handler(), nullptr);
}

}  // namespace
