/*
 * Decodes a session update from its JSON body and leaves the content's sender as it was.
 */
#include "im/client/VXCSUpdateMessage.h"

#include "im/client/VXDictionary.h"

void VXCSUpdateMessage::decodeWithData(const std::optional<std::string>& data) {
    // Held here so that nothing decodeBody does to the sender outlasts the call.
    auto keptSender = senderUserInfo;
    decodeBody(data, [this](const VXDictionary& body) {
        cid = body.stringObjectForKey("sid");
        serviceStatus = body.intValueForKey("serviceStatus");
    });
    senderUserInfo = std::move(keptSender);
}
