#pragma once

#include <cstddef>

struct timeval;

namespace Vexaro {

struct EngineTimings;
class VXSocket;

// What a socket needs of the loop that drives it.
class ISocketHandler {
  public:
    virtual ~ISocketHandler() = default;

    // Queues the socket; it enters the loop on the next step. Not owned.
    virtual void Add(VXSocket* socket) = 0;
    // Takes the socket out of the loop and out of the queues.
    virtual void Remove(VXSocket* socket) = 0;
    // One select over the registered descriptors and the readiness calls.
    virtual int SelectAndDispatch(timeval* timeout) = 0;
    // Sets or clears the socket's read and write interest; exceptions are always watched.
    virtual void Set(VXSocket* socket, bool read, bool write) = 0;
    // One full step of the loop, waiting at most the given time in select.
    virtual int Select(long seconds, long microseconds) = 0;
    // The socket is in the loop.
    [[nodiscard]] virtual bool Valid(const VXSocket* socket) const = 0;
    [[nodiscard]] virtual size_t GetCount() const = 0;
    [[nodiscard]] virtual size_t MaxCount() const = 0;
    virtual void SetCallOnConnect(bool pending) = 0;
    virtual void SetCheckTimeouts(bool pending) = 0;
    virtual void SetCheckClose(bool pending) = 0;
    // The timings and clock of the loop; a socket takes them when it is made.
    [[nodiscard]] virtual const EngineTimings& Timings() const = 0;
};

}  // namespace Vexaro
