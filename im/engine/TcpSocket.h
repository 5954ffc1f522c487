#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <sys/socket.h>

#include "im/engine/FrameReader.h"
#include "im/engine/VXSocket.h"

namespace Vexaro {

// A TCP socket that connects without blocking, queues output that the kernel does not
// take at once and reads into a fixed buffer. Send may be called from any thread; the
// events run on the handler's thread.
class TcpSocket : public VXSocket {
  public:
    // The largest single receive and the size of an output block.
    static constexpr size_t kBlockSize = 20480;

    explicit TcpSocket(ISocketHandler& handler);
    ~TcpSocket() override;

    // Starts a connect to host and port. In address-info mode the host is resolved and
    // every address is tried until one connects or is in progress; otherwise the host
    // must be a dotted IPv4 address. True when a connect completed or is in progress.
    [[nodiscard]] bool Open(const std::string& host, int port, bool addressInfoMode);

    void Close() override;
    [[nodiscard]] bool IsValid() const override;
    // 0 when sent or queued on a connected socket; -3 when not connected yet (the bytes
    // are queued and leave once it is); -2 when the socket is neither valid nor
    // connecting; -1 when the connection failed while sending.
    [[nodiscard]] int Send(const void* bytes, size_t count) override;
    void OnRead() override;
    void OnWrite() override;
    void OnOptions(int descriptor) override;
    void OnConnectTimeout() override;
    // Every chunk received, on the handler's thread.
    virtual void OnRawData(const uint8_t* bytes, size_t count) {}

    [[nodiscard]] bool IsConnecting() const { return connecting_.load(); }
    [[nodiscard]] size_t OutputPending() const { return outputPending_.load(); }
    [[nodiscard]] bool FlushBeforeClose() const { return flushBeforeClose_.load(); }
    [[nodiscard]] bool ShutdownSent() const { return shutdownSent_.load(); }
    // Shuts down the sending side once.
    void ShutdownSending();

  protected:
    FrameReader& Reader() { return frameReader_; }

  private:
    struct OutputBlock {
        std::array<uint8_t, kBlockSize> bytes;
        size_t readOffset = 0;
        size_t count = 0;
    };

    bool OpenAddressInfo(const std::string& host, int port);
    bool OpenIpv4(const std::string& host, int port);
    // Starts a connect on a new descriptor: 1 connected, 0 in progress, -1 failed (the
    // descriptor is closed).
    int StartConnect(int family, int type, int protocol, const sockaddr* address, socklen_t length);
    void ClearConnecting();
    // Both need outputLock_ held.
    void AppendOutput(const uint8_t* bytes, size_t count);
    bool FlushOutput();
    // Records a failed connection; the first caller reports it with OnDisconnect.
    void ConnectionLost(bool peerClosed);

    FrameReader frameReader_;
    std::atomic<bool> connecting_{false};
    std::atomic<bool> flushBeforeClose_{true};
    std::atomic<bool> shutdownSent_{false};
    std::unique_ptr<std::array<uint8_t, kBlockSize + 1>> receiveBuffer_;
    // Serialises the output queue and every use of the descriptor for sending with
    // closing it, between Send's callers and the handler's thread.
    std::mutex outputLock_;
    std::deque<std::unique_ptr<OutputBlock>> output_;
    std::atomic<size_t> outputPending_{0};
};

}  // namespace Vexaro
