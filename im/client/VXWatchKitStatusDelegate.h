#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VXMessage;

// An optional observer of the library's activity (a companion device's view of it). Every
// operation is optional: the default bodies ignore the call.
class VXWatchKitStatusDelegate {
  public:
    virtual ~VXWatchKitStatusDelegate() = default;
    virtual void notifyWatchKitReceivedMessage(const std::shared_ptr<VXMessage>&) {}
    virtual void notifyWatchKitConnectionStatusChanged(int /*status*/) {}
    virtual void notifyWatchKitSendMessage(const std::shared_ptr<VXMessage>&) {}
    virtual void notifyWatchKitSendMessageCompletion(int64_t /*messageId*/, int /*status*/) {}
    virtual void notifyWatchKitUploadFileProgress(int /*progress*/, int64_t /*messageId*/) {}
    virtual void notifyWatchKitDeleteMessages(const std::vector<int64_t>& /*messageIds*/) {}
    virtual void notifyWatchKitClearMessages(int /*conversationType*/, const std::string& /*targetId*/) {}
    virtual void notifyWatchKitClearUnReadStatus(int /*conversationType*/, const std::string& /*targetId*/) {}
    virtual void notifyWatchKitClearConversations(const std::vector<int>& /*conversationTypes*/) {}
    virtual void notifyWatchKitCreateDiscussionSuccess(const std::string& /*discussionId*/) {}
    virtual void notifyWatchKitCreateDiscussionError(int /*code*/) {}
    virtual void notifyWatchKitDiscussionOperationCompletion(int /*operation*/, int /*status*/) {}
    // Discussion operations as they are sent.
    virtual void notifyWatchKitCreateDiscussion(const std::string& /*name*/,
                                                const std::vector<std::string>& /*userIdList*/) {}
    virtual void notifyWatchKitAddMemberToDiscussion(const std::string& /*discussionId*/,
                                                     const std::vector<std::string>& /*userIdList*/) {}
    virtual void notifyWatchKitRemoveMemberFromDiscussion(const std::string& /*discussionId*/,
                                                          const std::string& /*userId*/) {}
    virtual void notifyWatchKitQuitDiscussion(const std::string& /*discussionId*/) {}
};

// The observer set on the shared client; null when none is set.
std::shared_ptr<VXWatchKitStatusDelegate> VXWatchKitObserver();
