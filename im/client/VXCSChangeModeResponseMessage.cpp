/*
 * Reads the service's answer into result and errMsg, with the status nested one object deeper than
 * the code.
 */
#include "im/client/VXCSChangeModeResponseMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

void VXCSChangeModeResponseMessage::decodeWithData(const std::optional<std::string>& data) {
    // Put back after decodeBody, so the sender stays as it was whatever the body holds.
    auto keptSender = senderUserInfo;
    decodeBody(data, [this](const VXDictionary& body) {
        if (body.boolValueForKey("code")) {
            const nlohmann::json* inner = body.objectForKey("data");
            const auto details = inner ? VXDictionary::initWithDictionary(*inner) : std::nullopt;
            result = details ? details->intValueForKey("status") : 0;
        } else {
            result = kNoAgent;
            errMsg = body.stringObjectForKey("msg");
        }
    });
    senderUserInfo = std::move(keptSender);
}
