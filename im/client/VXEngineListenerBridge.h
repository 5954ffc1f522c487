#pragma once

#include <memory>
#include <mutex>

#include "im/engine/MessageListener.h"

class VXMessage;

// Posted on the receiving thread when a peer's read receipt marked the user's messages read:
// no object; "cType" (int), "messageTime" (int64_t, the receipt's time), "tId" (target id).
inline constexpr const char* kVXLibDispatchReadReceiptNotification = "kVXLibDispatchReadReceiptNotification";
// Posted with the refreshed VXDiscussion (a const VXDiscussion*) as its object after a
// discussion notice arrived.
inline constexpr const char* kVXNeedReloadDiscussionListNotification = "kVXNeedReloadDiscussionListNotification";

// The live-location service's share of the received messages: true consumes the message.
class VXRealTimeLocationReceiveMessageDelegate {
  public:
    virtual ~VXRealTimeLocationReceiveMessageDelegate() = default;
    virtual bool onReceived(const std::shared_ptr<VXMessage>& message) = 0;
};

// The engine's message listener: turns each received record into a VXMessage, lets the
// library take its own messages (discussion bookkeeping, live location, customer service,
// typing, read receipts) and hands the rest to the facade's receive delegate (with the object
// given with it). One for the process, made with the facade (VXMakeReceiveMessageListener).
// Its setter may be called from any thread.
class VXReceiveMessageListener : public Vexaro::MessageListener {
  public:
    void OnReceived(const Vexaro::MessageRecord& record, int left) override;

    // Owned; set by the live-location service. Without one no message is taken here.
    void setLocationReceiver(std::shared_ptr<VXRealTimeLocationReceiveMessageDelegate> receiver);

    // Hands message to the receive delegate, when one is set, with its object.
    static void deliver(const std::shared_ptr<VXMessage>& message, int left);

  private:
    // What a received message does before it reaches the delegate; false when it was consumed.
    bool passLibrary(const std::shared_ptr<VXMessage>& message) const;

    mutable std::mutex mutex_;
    std::shared_ptr<VXRealTimeLocationReceiveMessageDelegate> locationReceiver_;
};

// Shows a message the library made itself (a live-location or customer-service notice) as if
// received: with save set it is first stored through the facade's insertMessage and the stored
// message goes on in its place (one the store refuses, a status content, goes on as made). Then
// the receive delegate gets it with left 0, on the caller's thread.
void VXDeliverLocalMessage(const VXReceiveMessageListener& listener, std::shared_ptr<VXMessage> message,
                           bool save);
