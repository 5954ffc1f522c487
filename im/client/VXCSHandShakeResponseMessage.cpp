/*
 * Reads the hand-shake answer in two steps: the outer status decides whether the nested session
 * details are read at all.
 */
#include "im/client/VXCSHandShakeResponseMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

void VXCSHandShakeResponseMessage::decodeWithData(const std::optional<std::string>& data) {
    // Restored at the end, so decoding leaves the sender as it was.
    auto keptSender = senderUserInfo;
    decodeBody(data, [this](const VXDictionary& body) {
        code = body.intValueForKey("status");
        msg = body.stringObjectForKey("msg");
        // A refused hand-shake carries nothing further that counts.
        if (code == 0) return;
        const nlohmann::json* inner = body.objectForKey("data");
        const auto details = inner ? VXDictionary::initWithDictionary(*inner) : std::nullopt;
        // Leaves the session fields at their earlier values, although code and msg are already
        // set.
        if (!details) return;
        cid = details->stringObjectForKey("sid");
        uid = details->stringObjectForKey("uid");
        pid = details->stringObjectForKey("pid");
        companyName = details->stringObjectForKey("companyName");
        isBlack = details->boolValueForKey("isblack");
        type = details->intValueForKey("serviceType");
        robotName = details->stringObjectForKey("robotName");
        robotLogo = details->stringObjectForKey("robotIcon");
        robotHelloWord = details->stringObjectForKey("robotWelcome");
        requiredChangMode = details->boolValueForKey("notAutoCha");
    });
    senderUserInfo = std::move(keptSender);
}
