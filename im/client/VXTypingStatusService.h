#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessagingTypes.h"
#include "im/client/VXUserTypingStatus.h"

namespace base {
class Queue;
class Timer;
}  // namespace base

class VXMessage;
class VXMessageContent;

// Told who is typing in a conversation. Always called on the main thread; status is nullopt
// when nobody is typing any more.
class VXTypingStatusDelegate {
  public:
    virtual ~VXTypingStatusDelegate() = default;
    virtual void onTypingStatusChanged(VXConversationType conversationType, const std::string& targetId,
                                       const std::optional<std::vector<VXUserTypingStatus>>& status) = 0;
};

// Typing status of one-to-one conversations: tells the peer that the user is typing (at most
// once every updateSeconds per conversation, at once again after a stored message went out),
// and keeps who is typing on the other side, dropping an entry updateSeconds after its last
// status or at that user's next stored message. Every other conversation type is ignored.
//
// Thread-safe: the tables change only on the serial queue "com.vexaro.typingStatusQueue", in
// call order; the entries' end timers run on the main run loop, and the delegate is called on
// the main queue.
class VXTypingStatusService {
  public:
    static VXTypingStatusService& sharedService();

    // Not owned; an expired delegate means changes are not reported.
    void setDelegate(std::weak_ptr<VXTypingStatusDelegate> delegate);
    [[nodiscard]] std::shared_ptr<VXTypingStatusDelegate> delegate() const;

    // The typing interval in seconds: 6.
    [[nodiscard]] int updateSeconds() const;
    // The queue every table change runs on; a sync on it waits for the calls made before.
    [[nodiscard]] base::Queue& typingStatusQueue() const;

    // True only for private conversations.
    [[nodiscard]] static bool isTypingStatusEnabled(VXConversationType conversationType, const std::string& targetId);
    // "%lu;;;%@": the type in decimal, three semicolons, the target id.
    [[nodiscard]] static std::string getConversationKey(VXConversationType conversationType,
                                                        const std::string& targetId);

    // Sends a typing status with objectName as its typingContentType through the facade,
    // unless one went to this conversation within the last updateSeconds.
    void sendTypingStatus(VXConversationType conversationType, const std::string& targetId,
                          const std::string& objectName);
    // Called after any content was handed to the engine: a stored one lets the next typing
    // status go out at once.
    void updateForSendOutMessage(VXConversationType conversationType, const std::string& targetId,
                                 const std::shared_ptr<VXMessageContent>& content);

    // A received typing status: its sender is typing (the own user id is ignored). Reported to
    // the delegate only when the sender was not typing already.
    void insertOrUpdateTypingStatus(const std::shared_ptr<VXMessage>& message);
    // Any other received message: a stored one ends its sender's typing entry.
    void updateForReceiveMessage(const std::shared_ptr<VXMessage>& message);
    void removeTypingStatus(VXConversationType conversationType, const std::string& targetId,
                            const std::string& userId);
    // An entry's end timer fired (main thread).
    void removeTypingStatusForTimeOut(base::Timer& timer);

    // One status per user typing in the conversation, in no set order; nullopt when nobody is.
    [[nodiscard]] std::optional<std::vector<VXUserTypingStatus>> getCurrentTypingStatus(
        VXConversationType conversationType, const std::string& targetId) const;
    // Hands the conversation's current list to the delegate on the main queue.
    void postTypingStatusChanged(VXConversationType conversationType, const std::string& targetId);

    VXTypingStatusService(const VXTypingStatusService&) = delete;
    VXTypingStatusService& operator=(const VXTypingStatusService&) = delete;

  private:
    VXTypingStatusService();
    ~VXTypingStatusService();
    void reset();
    struct State;
    std::shared_ptr<State> state_;
};
