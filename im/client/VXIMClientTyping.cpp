/*
 * Forwards the client's typing-status calls to the one shared typing service, so the delegate, the
 * status queries and the sends all meet in the same object.
 */
#include "im/client/VXIMClient.h"
#include "im/client/VXTypingStatusService.h"

// A weak_ptr does not keep the delegate alive; its owner has to.
void VXIMClient::setVXTypingStatusDelegate(std::weak_ptr<VXTypingStatusDelegate> delegate) {
    VXTypingStatusService::sharedService().setDelegate(std::move(delegate));
}

std::optional<std::vector<VXUserTypingStatus>> VXIMClient::getCurrentTypingStatus(
    VXConversationType conversationType, const std::string& targetId) const {
    return VXTypingStatusService::sharedService().getCurrentTypingStatus(conversationType, targetId);
}

void VXIMClient::sendTypingStatus(VXConversationType conversationType, const std::string& targetId,
                                  const std::string& contentType) {
    VXTypingStatusService::sharedService().sendTypingStatus(conversationType, targetId, contentType);
}
