#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "im/engine/SocketHandler.h"
#include "im/engine/TcpSocket.h"
#include "tests/support/WaitLimits.h"

// Real loopback peers for the socket tests. Nothing here leaves the machine.
namespace sockettest {

// How long anything that crosses to the kernel or another thread may take.
inline constexpr double kLimit = kqx::testing::kCrossThreadLimit;

// A listening TCP socket on 127.0.0.1 and a free port.
class Listener {
  public:
    explicit Listener(int backlog = 16);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] int fd() const { return fd_; }
    // A connected descriptor, or -1 when none arrives in time.
    int Accept(double seconds = kLimit);

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port that is bound but not listening, so connects to it are refused. The
// port stays reserved while the object lives.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    [[nodiscard]] int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Records every event of a TCP socket.
class RecordingSocket : public Vexaro::TcpSocket {
  public:
    using Vexaro::TcpSocket::TcpSocket;

    void OnConnect() override;
    void OnConnectFailed() override { ++connectFails; }
    void OnDisconnect() override { ++disconnects; }
    void OnDelete() override { ++deletes; }
    void OnConnectTimeout() override;
    void OnRawData(const uint8_t* bytes, size_t count) override;
    [[nodiscard]] std::string Received();

    std::atomic<int> connects{0};
    std::atomic<int> connectFails{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> deletes{0};
    std::atomic<int> connectTimeouts{0};
    // Output still queued when OnConnect ran.
    std::atomic<size_t> pendingAtConnect{0};

  private:
    std::mutex lock_;
    std::string received_;
};

// Runs handler steps of at most 10 ms until the predicate holds or seconds of real
// time pass.
bool RunUntil(Vexaro::SocketHandler& handler, const std::function<bool()>& predicate,
              double seconds = kLimit);
void RunFor(Vexaro::SocketHandler& handler, double seconds);

// Reads what is available on a non-blocking or blocking descriptor without waiting.
std::string ReadAvailable(int fd);
// True when the peer has closed its sending side (a read gives 0) within seconds.
bool WaitForEndOfStream(int fd, std::string& received, double seconds = kLimit);
void SetNonBlocking(int fd);
// Sets the soft descriptor limit to at least count; false when not allowed.
bool RaiseDescriptorLimit(size_t count);

}  // namespace sockettest
