#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "im/engine/EngineTimings.h"

namespace Vexaro {

class ISocketHandler;

// A non-blocking socket driven by a handler's select loop, which turns readiness, connect
// completion, time-outs and close requests into the virtual events below. The handler
// must outlive the socket or be destroyed first (it then detaches its sockets); the
// handler never deletes a socket. Events run on the loop's thread; Send and
// SetCloseAndDelete may also be called from other threads.
class VXSocket {
  public:
    explicit VXSocket(ISocketHandler& handler);
    // Takes the socket out of its handler, then closes the descriptor.
    virtual ~VXSocket();
    VXSocket(const VXSocket&) = delete;
    VXSocket& operator=(const VXSocket&) = delete;

    // Stops watching the descriptor and closes it.
    virtual void Close();
    // A descriptor is open and no close was requested.
    [[nodiscard]] virtual bool IsValid() const;
    [[nodiscard]] virtual int Send(const void* bytes, size_t count);
    virtual void OnRead() {}
    virtual void OnWrite() {}
    virtual void OnExcept() { SetCloseAndDelete(); }
    // The handler let go of the socket.
    virtual void OnDelete() {}
    virtual void OnConnect() {}
    virtual void OnConnectFailed() {}
    // Sets options on a newly created descriptor (which is GetSocket() during the call).
    virtual void OnOptions(int descriptor) = 0;
    virtual void OnDisconnect() {}
    virtual void OnTimeout() {}
    virtual void OnConnectTimeout() {}

    // Asks the handler to close the socket and let go of it.
    void SetCloseAndDelete();
    // Marks OnConnect as due (or not) on the handler's next step.
    void SetConnected(bool value);
    // Arms a connect time-out of the given seconds from now; 0 disarms it.
    void SetConnectTimeout(double seconds);
    // A new descriptor after OnOptions, or -1 (after SetCloseAndDelete) on failure. The
    // socket's own descriptor is not changed: the caller attaches it once connecting.
    [[nodiscard]] int CreateSocket(int family, int type, int protocol);
    // Takes ownership of an open descriptor.
    void Attach(int descriptor);

    [[nodiscard]] int GetSocket() const { return descriptor_.load(); }
    [[nodiscard]] bool CloseAndDelete() const { return closeFlag_.load(); }
    [[nodiscard]] bool IsConnected() const { return connected_.load(); }
    void SetIsConnected(bool value) { connected_.store(value); }
    // Monotonic seconds of the close request.
    [[nodiscard]] double CloseTime() const { return closeTime_.load(); }
    [[nodiscard]] double ConnectTimeoutStart() const { return timeoutStart_.load(); }
    [[nodiscard]] double ConnectTimeoutLength() const { return timeoutLength_.load(); }
    [[nodiscard]] bool Lost() const { return lost_.load(); }
    [[nodiscard]] uint64_t UniqueId() const { return uniqueId_; }
    [[nodiscard]] bool CallOnConnect() const { return callOnConnect_.load(); }
    void SetCallOnConnect(bool value) { callOnConnect_.store(value); }
    [[nodiscard]] ISocketHandler* Handler() const { return handler_.load(); }
    // The handler's timings and clock, taken when the socket was made.
    [[nodiscard]] const EngineTimings& Timings() const { return timings_; }
    // Called by a handler that goes away before the socket.
    void DetachHandler() { handler_.store(nullptr); }

  protected:
    // Marks the connection as failed; true for the first caller only.
    bool SetLost() { return !lost_.exchange(true); }

  private:
    std::atomic<ISocketHandler*> handler_;
    const EngineTimings timings_;
    std::atomic<int> descriptor_{-1};
    std::atomic<bool> closeFlag_{false};
    std::atomic<bool> connected_{false};
    std::atomic<double> closeTime_{0};
    std::atomic<double> timeoutStart_{0};
    std::atomic<double> timeoutLength_{0};
    std::atomic<bool> lost_{false};
    const uint64_t uniqueId_;
    std::atomic<bool> callOnConnect_{false};
};

}  // namespace Vexaro
