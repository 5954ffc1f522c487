/*
 * Runs one select loop over sockets it does not own. A socket given to Add waits in a queue until
 * the next Select, which enters it in the map by descriptor, waits for readiness, runs the passes
 * for connects, time-outs and closes, and last takes out what was given up. Passes walk a copy of
 * the map and check each entry again before using it, because a socket's event may change the map.
 * Events run with the lock released, since the methods they call back take the same non-recursive
 * mutex.
 */
#include "im/engine/SocketHandler.h"

#include <algorithm>
#include <cerrno>

#include "im/engine/TcpSocket.h"
#include "im/engine/VXSocket.h"

namespace Vexaro {

namespace {

// FD_SET and its relatives index a fixed array, so a descriptor outside it would touch foreign
// memory. With the usual FD_SETSIZE of 1024, 1023 passes and 1024 does not.
bool Watchable(int descriptor) {
    return descriptor >= 0 && descriptor < FD_SETSIZE;
}

}  // namespace

SocketHandler::SocketHandler(EngineTimings timings) : timings_(std::move(timings)) {
    FD_ZERO(&read_);
    FD_ZERO(&write_);
    FD_ZERO(&except_);
}

// Close runs on a copied list with the lock released, so that a socket may call Set or Remove from
// it without a deadlock. DetachHandler runs under the lock and therefore must not call back into
// the handler.
SocketHandler::~SocketHandler() {
    std::vector<VXSocket*> known;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [descriptor, socket] : sockets_) known.push_back(socket);
    }
    for (VXSocket* socket : known) socket->Close();
    std::lock_guard<std::mutex> guard(lock_);
    for (VXSocket* socket : known) socket->DetachHandler();
    for (VXSocket* socket : addQueue_) socket->DetachHandler();
    for (VXSocket* socket : deleteQueue_) {
        if (socket != nullptr) socket->DetachHandler();
    }
    sockets_.clear();
    addQueue_.clear();
    deleteQueue_.clear();
}

// Only queues the socket, from whichever thread; its descriptor is first looked at when the next
// Select enters it. Adding a socket that is already in the map under its descriptor has no effect.
void SocketHandler::Add(VXSocket* socket) {
    if (socket == nullptr) return;
    std::lock_guard<std::mutex> guard(lock_);
    addQueue_.push_back(socket);
}

// Looks in the map, then the add queue, then the delete queue, and takes out one entry at most.
// highest_ is left as it is: too high a value only makes select look at more descriptors.
void SocketHandler::Remove(VXSocket* socket) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = sockets_.begin(); it != sockets_.end(); ++it) {
        if (it->second == socket) {
            ClearBits(it->first);
            sockets_.erase(it);
            return;
        }
    }
    if (auto it = std::find(addQueue_.begin(), addQueue_.end(), socket); it != addQueue_.end()) {
        addQueue_.erase(it);
        return;
    }
    auto it = std::find_if(deleteQueue_.begin(), deleteQueue_.end(),
                           [socket](VXSocket* queued) { return queued == socket || queued == nullptr; });
    if (it != deleteQueue_.end()) deleteQueue_.erase(it);
}

// Compares pointers without following them. A socket still waiting in a queue does not count as
// valid.
bool SocketHandler::Valid(const VXSocket* socket) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(sockets_.begin(), sockets_.end(),
                       [socket](const auto& entry) { return entry.second == socket; });
}

// Queued sockets count too, and Add has no limit, so the result can exceed kMaxCount.
size_t SocketHandler::GetCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sockets_.size() + addQueue_.size() + deleteQueue_.size();
}

void SocketHandler::Set(VXSocket* socket, bool read, bool write) {
    if (socket == nullptr) return;
    const int descriptor = socket->GetSocket();
    if (!Watchable(descriptor)) return;
    std::lock_guard<std::mutex> guard(lock_);
    // Only a socket of the loop: bits left for a descriptor that was closed and reused
    // would wake select for a socket it does not serve.
    const auto it = sockets_.find(descriptor);
    if (it == sockets_.end() || it->second != socket) return;
    if (read) {
        FD_SET(descriptor, &read_);
    } else {
        FD_CLR(descriptor, &read_);
    }
    if (write) {
        FD_SET(descriptor, &write_);
    } else {
        FD_CLR(descriptor, &write_);
    }
    // Watched whatever read and write say, so even Set(socket, false, false) leaves this bit on
    // until ClearBits.
    FD_SET(descriptor, &except_);
}

// The caller holds the lock.
void SocketHandler::ClearBits(int descriptor) {
    if (!Watchable(descriptor)) return;
    FD_CLR(descriptor, &read_);
    FD_CLR(descriptor, &write_);
    FD_CLR(descriptor, &except_);
}

// The copy lets events add and remove sockets while a pass is running, without breaking its
// iteration. Entries come in ascending order of descriptor.
std::vector<SocketHandler::Entry> SocketHandler::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Entry> entries;
    entries.reserve(sockets_.size());
    for (const auto& [descriptor, socket] : sockets_) entries.push_back({descriptor, socket});
    return entries;
}

// Descriptor and pointer must both match, so an entry whose descriptor has passed to another
// socket fails. The pointer is not followed, so this is the test to make before using a snapshot's
// socket.
bool SocketHandler::InMap(int descriptor, const VXSocket* socket) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = sockets_.find(descriptor);
    return it != sockets_.end() && it->second == socket;
}

// One step of the loop. The result is that of select (ready count, 0 on time-out, -1 on error),
// and the passes after it run in each case. Time-outs come before closes so that a close requested
// by OnTimeout can be served in the same step.
int SocketHandler::Select(long seconds, long microseconds) {
    EnterQueuedSockets();
    timeval timeout{seconds, microseconds};
    const int result = SelectAndDispatch(&timeout);
    // Each flag is taken before its scan so that a request made meanwhile (from any
    // thread) is kept for the next step.
    if (callOnConnectPending_.exchange(false)) ServeCallOnConnect();
    if (timeoutsPending_.exchange(false)) CheckTimeouts();
    if (closePending_.exchange(false)) CheckClose();
    ApplyRemovals();
    ServeDeleteQueue();
    return result;
}

// Takes one socket at a time and releases the lock before entering it, as EnterSocket locks for
// itself and runs socket events. With kMaxCount sockets in the map the rest stay queued for a
// later step.
void SocketHandler::EnterQueuedSockets() {
    for (;;) {
        VXSocket* socket = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (addQueue_.empty() || sockets_.size() >= kMaxCount) return;
            socket = addQueue_.front();
            addQueue_.pop_front();
        }
        EnterSocket(socket);
    }
}

void SocketHandler::EnterSocket(VXSocket* socket) {
    const int descriptor = socket->GetSocket();
    // Nothing to watch: ServeDeleteQueue calls its OnDelete at the end of this step.
    if (descriptor == -1) {
        std::lock_guard<std::mutex> guard(lock_);
        deleteQueue_.push_back(socket);
        return;
    }
    if (!Watchable(descriptor)) {
        // The select sets cannot hold it: give it up as a connect that failed.
        socket->SetCloseAndDelete();
        socket->OnConnectFailed();
        socket->Close();
        std::lock_guard<std::mutex> guard(lock_);
        deleteQueue_.push_back(socket);
        return;
    }
    VXSocket* older = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = sockets_.find(descriptor);
        if (it != sockets_.end()) {
            if (it->second == socket) return;
            // The higher id is the newer socket. If descriptor 5 is held by id 7, a socket with id
            // 9 takes its place, while one with id 4 goes to the delete queue.
            if (it->second->UniqueId() >= socket->UniqueId()) {
                deleteQueue_.push_back(socket);
                return;
            }
            // The descriptor was closed and reused: the new socket replaces the old one.
            older = it->second;
            sockets_.erase(it);
        }
    }
    // Already out of the map, and removals go by id, so the socket that now has the descriptor is
    // not taken out in its stead.
    if (older != nullptr) QueueRemoval(older);
    // Asked to close before it was entered: it goes through the map only so that it is removed
    // like the others, and is never set up for reading or writing.
    if (socket->CloseAndDelete()) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            sockets_[descriptor] = socket;
        }
        QueueRemoval(socket);
        socket->Close();
        return;
    }
    if (socket->CallOnConnect()) callOnConnectPending_.store(true);
    if (socket->ConnectTimeoutLength() > 0) timeoutsPending_.store(true);
    {
        std::lock_guard<std::mutex> guard(lock_);
        highest_ = std::max(highest_, descriptor);
        sockets_[descriptor] = socket;
    }
    const auto* tcp = dynamic_cast<const TcpSocket*>(socket);
    // A non-blocking connect reports its end as writability. Afterwards writing is watched only
    // while output waits, because an idle connection is nearly always writable and would make
    // select return at once.
    if (tcp != nullptr && tcp->IsConnecting()) {
        Set(socket, false, true);
    } else {
        Set(socket, true, tcp != nullptr && tcp->OutputPending() > 0);
    }
}

// select overwrites its sets and may wait long, so it gets copies and runs without the lock; a bit
// changed by Set meanwhile counts from the next call. With no sockets highest is -1, and select
// simply sleeps for the time-out. After an error the copies mean nothing, so they are not
// dispatched.
int SocketHandler::SelectAndDispatch(timeval* timeout) {
    fd_set read;
    fd_set write;
    fd_set except;
    int highest = -1;
    {
        std::lock_guard<std::mutex> guard(lock_);
        read = read_;
        write = write_;
        except = except_;
        highest = highest_;
    }
    const int result = ::select(highest + 1, &read, &write, &except, timeout);
    if (result == -1 && errno == EBADF) {
        RebuildSets();
    } else if (result > 0) {
        DispatchReadiness(read, write, except);
    }
    return result;
}

// EBADF does not say which descriptor is bad, so each is probed alone with a zero time-out, which
// cannot block under the lock. Only bits of good descriptors are carried over; the stale sockets
// stay in the map until ApplyRemovals.
void SocketHandler::RebuildSets() {
    fd_set read;
    fd_set write;
    fd_set except;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&except);
    std::vector<VXSocket*> stale;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& [descriptor, socket] : sockets_) {
            if (socket == nullptr || socket->GetSocket() != descriptor || socket->Lost() ||
                !Watchable(descriptor)) {
                stale.push_back(socket);
                continue;
            }
            fd_set probe;
            FD_ZERO(&probe);
            FD_SET(descriptor, &probe);
            timeval now{0, 0};
            if (::select(descriptor + 1, &probe, nullptr, nullptr, &now) == -1 && errno == EBADF) {
                stale.push_back(socket);
                continue;
            }
            if (FD_ISSET(descriptor, &read_)) FD_SET(descriptor, &read);
            if (FD_ISSET(descriptor, &write_)) FD_SET(descriptor, &write);
            if (FD_ISSET(descriptor, &except_)) FD_SET(descriptor, &except);
        }
        read_ = read;
        write_ = write;
        except_ = except;
    }
    // Done after the lock is released, since QueueRemoval runs OnDelete.
    for (VXSocket* socket : stale) {
        if (socket != nullptr) QueueRemoval(socket);
    }
}

void SocketHandler::DispatchReadiness(const fd_set& read, const fd_set& write, const fd_set& except) {
    // A socket taken out during an event gets no further events of this pass.
    for (const Entry& entry : Snapshot()) {
        if (!Watchable(entry.descriptor)) continue;
        if (FD_ISSET(entry.descriptor, &read) && InMap(entry.descriptor, entry.socket))
            entry.socket->OnRead();
        if (FD_ISSET(entry.descriptor, &write) && InMap(entry.descriptor, entry.socket))
            entry.socket->OnWrite();
        if (FD_ISSET(entry.descriptor, &except) && InMap(entry.descriptor, entry.socket))
            entry.socket->OnExcept();
    }
}

// The request is cleared before OnConnect runs, so each one is served once and a new one made by
// the event is kept. A pass that served a socket asks for another in the next step; one that finds
// none lets the flag rest.
void SocketHandler::ServeCallOnConnect() {
    bool served = false;
    for (const Entry& entry : Snapshot()) {
        VXSocket* socket = entry.socket;
        if (!InMap(entry.descriptor, socket) || !socket->CallOnConnect()) continue;
        socket->SetCallOnConnect(false);
        socket->SetIsConnected(true);
        // Output queued before the connection came up leaves before OnConnect runs.
        auto* tcp = dynamic_cast<TcpSocket*>(socket);
        if (tcp != nullptr && tcp->OutputPending() > 0) tcp->OnWrite();
        socket->OnConnect();
        served = true;
    }
    if (served) callOnConnectPending_.store(true);
}

void SocketHandler::CheckTimeouts() {
    bool armed = false;
    const double now = timings_.Now();
    for (const Entry& entry : Snapshot()) {
        VXSocket* socket = entry.socket;
        if (!InMap(entry.descriptor, socket) || socket->ConnectTimeoutLength() <= 0) continue;
        armed = true;
        // The limit itself is still in time: with a start of 100 and a length of 10, 110 passes
        // and 110.5 has expired.
        if (now - socket->ConnectTimeoutStart() <= socket->ConnectTimeoutLength()) continue;
        // Disarmed before the event, so that it fires once and a new time-out set by the event is
        // not wiped out.
        socket->SetConnectTimeout(0);
        auto* tcp = dynamic_cast<TcpSocket*>(socket);
        if (tcp != nullptr && tcp->IsConnecting()) {
            tcp->OnConnectTimeout();
            // A subclass that keeps trying gets a fresh connect time-out.
            if (tcp->IsConnecting()) tcp->SetConnectTimeout(timings_.tcpConnectTimeout);
        } else {
            socket->OnTimeout();
        }
    }
    // Keeps the scan going from step to step while any socket has a time-out; without one it stops
    // until the flag is raised again.
    if (armed) timeoutsPending_.store(true);
}

// Closes in stages over several steps: pending output is left to drain, then sending is shut down,
// and a later step closes the socket. The grace period bounds this: with a close time of 50 and a
// grace of 5, output still pending at 55.1 no longer holds up the close. A lost connection skips
// all stages.
void SocketHandler::CheckClose() {
    bool visited = false;
    const double grace = timings_.closeFlushGrace;
    const double now = timings_.Now();
    for (const Entry& entry : Snapshot()) {
        VXSocket* socket = entry.socket;
        // Only sockets that asked to close: the others in the loop are left alone.
        if (!InMap(entry.descriptor, socket) || !socket->CloseAndDelete()) continue;
        visited = true;
        if (socket->Lost()) {
            QueueRemoval(socket);
            continue;
        }
        auto* tcp = dynamic_cast<TcpSocket*>(socket);
        const bool flushing = tcp != nullptr && socket->IsConnected() && tcp->FlushBeforeClose() &&
                              now - socket->CloseTime() <= grace;
        if (flushing && tcp->OutputPending() > 0) continue;
        if (flushing && !tcp->ShutdownSent()) {
            tcp->ShutdownSending();
            continue;
        }
        // Not connected, flushed and shut down, or out of time to flush.
        Set(socket, false, false);
        socket->Close();
        QueueRemoval(socket);
    }
    // A socket still flushing needs another look in the next step.
    if (visited) closePending_.store(true);
}

// To be called without the lock, because OnDelete may call back. The id is read after OnDelete,
// which therefore must not free the socket. removals_ has no lock of its own: only the loop's
// thread uses it.
void SocketHandler::QueueRemoval(VXSocket* socket) {
    socket->OnDelete();
    removals_.push_back(socket->UniqueId());
}

// An id no longer in the map, such as that of a replaced socket, is passed over. highest_ is
// worked out anew from the last key, as this is where it can sink.
void SocketHandler::ApplyRemovals() {
    if (removals_.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    for (const uint64_t id : removals_) {
        for (auto it = sockets_.begin(); it != sockets_.end(); ++it) {
            if (it->second != nullptr && it->second->UniqueId() == id) {
                ClearBits(it->first);
                sockets_.erase(it);
                break;
            }
        }
    }
    removals_.clear();
    highest_ = sockets_.empty() ? -1 : sockets_.rbegin()->first;
}

// The queue is swapped out so that OnDelete runs without the lock; sockets queued meanwhile wait
// for the next step.
void SocketHandler::ServeDeleteQueue() {
    std::deque<VXSocket*> queue;
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue.swap(deleteQueue_);
    }
    for (VXSocket* socket : queue) {
        if (socket != nullptr) socket->OnDelete();
    }
}

}  // namespace Vexaro
