#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include <sys/select.h>

#include "im/engine/EngineTimings.h"
#include "im/engine/ISocketHandler.h"

namespace Vexaro {

class TcpSocket;

// Drives its sockets with select from the one thread that calls Select: readiness calls,
// connect completion, connect time-outs and close requests. Sockets are not owned; a
// socket must not be deleted while a step runs. A descriptor beyond the select sets
// (FD_SETSIZE or more) is never watched: such a socket is refused as a failed connect.
class SocketHandler : public ISocketHandler {
  public:
    static constexpr size_t kMaxCount = 1024;

    explicit SocketHandler(EngineTimings timings = {});
    // Closes every socket of the loop and detaches every socket it knows of.
    ~SocketHandler() override;
    SocketHandler(const SocketHandler&) = delete;
    SocketHandler& operator=(const SocketHandler&) = delete;

    void Add(VXSocket* socket) override;
    void Remove(VXSocket* socket) override;
    int SelectAndDispatch(timeval* timeout) override;
    void Set(VXSocket* socket, bool read, bool write) override;
    int Select(long seconds, long microseconds) override;
    [[nodiscard]] bool Valid(const VXSocket* socket) const override;
    [[nodiscard]] size_t GetCount() const override;
    [[nodiscard]] size_t MaxCount() const override { return kMaxCount; }
    void SetCallOnConnect(bool pending) override { callOnConnectPending_.store(pending); }
    void SetCheckTimeouts(bool pending) override { timeoutsPending_.store(pending); }
    void SetCheckClose(bool pending) override { closePending_.store(pending); }
    [[nodiscard]] const EngineTimings& Timings() const override { return timings_; }

  private:
    struct Entry {
        int descriptor;
        VXSocket* socket;
    };

    void EnterQueuedSockets();
    void EnterSocket(VXSocket* socket);
    void RebuildSets();
    void DispatchReadiness(const fd_set& read, const fd_set& write, const fd_set& except);
    void ServeCallOnConnect();
    void CheckTimeouts();
    void CheckClose();
    void ApplyRemovals();
    void ServeDeleteQueue();
    // Calls OnDelete and queues the socket's removal from the map.
    void QueueRemoval(VXSocket* socket);
    std::vector<Entry> Snapshot() const;
    bool InMap(int descriptor, const VXSocket* socket) const;
    void ClearBits(int descriptor);

    const EngineTimings timings_;
    // Guards the map, the queues and the descriptor sets: Send and Remove reach them
    // from other threads. Never held while a socket's event runs.
    mutable std::mutex lock_;
    std::map<int, VXSocket*> sockets_;
    std::deque<VXSocket*> addQueue_;
    std::deque<VXSocket*> deleteQueue_;
    int highest_ = -1;
    fd_set read_{};
    fd_set write_{};
    fd_set except_{};
    std::vector<uint64_t> removals_;
    std::atomic<bool> callOnConnectPending_{false};
    std::atomic<bool> timeoutsPending_{false};
    std::atomic<bool> closePending_{false};
};

}  // namespace Vexaro
