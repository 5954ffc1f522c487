/*
 * Reads the notice that a session ended, keeping the sender as it was before decoding.
 */
#include "im/client/VXCSTerminateMessage.h"

#include "im/client/VXDictionary.h"

void VXCSTerminateMessage::decodeWithData(const std::optional<std::string>& data) {
    auto keptSender = senderUserInfo;
    decodeBody(data, [this](const VXDictionary& body) {
        code = body.intValueForKey("code");
        msg = body.stringObjectForKey("msg");
        // "sid" is tried only when "cid" is not found.
        cid = body.objectForKey("cid") ? body.stringObjectForKey("cid") : body.stringObjectForKey("sid");
    });
    senderUserInfo = std::move(keptSender);
}
