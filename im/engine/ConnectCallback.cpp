/*
 * Delivers the outcome of a connection attempt to its listeners and brings the client's state in
 * line with it. The user id arrives through SetResponseData and must be there before OnResponse,
 * which opens the user's store with it. Join, Abandon and OnResponse compete for the listener list
 * under lock_, and reported_ records that a completion is finished. Listeners are called after
 * lock_ is released, so they can call back into this object.
 */
#include "im/engine/ConnectCallback.h"

#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/StatusCodes.h"

namespace Vexaro {

ConnectCallback::ConnectCallback(CClient* client, ConnectAckListener* listener) : client_(client) {
    SetListener(listener);
}

int ConnectCallback::SetResponseData(const uint8_t* bytes, int length) {
    if (bytes != nullptr && length > 0) {
        std::lock_guard<std::mutex> guard(lock_);
        userId_.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    }
    return 1;
}

void ConnectCallback::SetListener(ConnectAckListener* listener) {
    std::lock_guard<std::mutex> guard(lock_);
    listeners_.clear();
    if (listener != nullptr) listeners_.push_back(listener);
}

bool ConnectCallback::Join(ConnectCallback& other) {
    // Locking the same mutex twice would be undefined behaviour, so joining itself simply counts
    // as done.
    if (&other == this) return true;
    std::scoped_lock guard(lock_, other.lock_);
    if (reported_ || other.reported_) return false;
    listeners_.insert(listeners_.end(), other.listeners_.begin(), other.listeners_.end());
    other.listeners_.clear();
    // The emptied completion is finished: a later OnResponse on it tells nobody and leaves the
    // client alone.
    other.reported_ = true;
    return true;
}

bool ConnectCallback::Reported() {
    std::lock_guard<std::mutex> guard(lock_);
    return reported_;
}

void ConnectCallback::Abandon() {
    std::vector<ConnectAckListener*> listeners;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!reported_) listeners.swap(listeners_);
        reported_ = true;
    }
    {
        // The block ends this method's own ListenerCall before the wait that follows.
        ListenerCall call(calls_);
        for (ConnectAckListener* listener : listeners)
            listener->OnConnectAck(codes::kClientUninitialized, "client uninitialized");
    }
    calls_.WaitForEarlierCalls();
}

void ConnectCallback::OnResponse(int status, const char* text) {
    // Entered before reported is read: an Abandon that marks it afterwards waits for this.
    ListenerCall call(calls_);
    std::vector<ConnectAckListener*> listeners;
    std::string userId;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (reported_) return;
        reported_ = true;
        listeners.swap(listeners_);
        userId = userId_;
    }
    // An attempt that was replaced by a newer one only tells its own listeners.
    const bool current = client_ != nullptr && client_->IsCurrentConnectCallback(this);
    if (status != 0) {
        for (ConnectAckListener* listener : listeners)
            listener->OnConnectAck(status, text == nullptr ? "" : text);
        // With no listener to tell, the client gets the status itself.
        if (listeners.empty() && client_ != nullptr) client_->OnConnectException(status);
        if (current) client_->SetConnected(false, false);
        return;
    }
    // The && order matters: the store is opened only for a non-empty user id and a current
    // attempt, so a replaced attempt cannot switch it. Listeners of a replaced attempt that has a
    // user id get kUserStoreUnavailable.
    const bool success = !userId.empty() && current && client_->OpenUserStore(userId) == 1;
    if (current) client_->SetConnected(success, !success);
    for (ConnectAckListener* listener : listeners) {
        if (userId.empty())
            listener->OnConnectAck(codes::kUserIdInvalid, "userId is invalid");
        else
            listener->OnConnectAck(success ? codes::kSuccess : codes::kUserStoreUnavailable, userId.c_str());
    }
    if (listeners.empty() && client_ != nullptr)
        client_->OnConnectException(success ? codes::kSuccess : codes::kUserStoreUnavailable);
}

}  // namespace Vexaro
