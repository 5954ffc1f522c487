#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsChaR": the service's answer to a request for a human agent. Received only, never
// stored; carries no sender.
class VXCSChangeModeResponseMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSChangeModeResponseMessage)
  public:
    static std::string getObjectName() { return "VX:CsChaR"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    // What result says.
    static constexpr int32_t kAccepted = 1;        // an agent took the session
    static constexpr int32_t kNoAgent = 2;         // no agent could take it
    static constexpr int32_t kBlocked = 3;         // the user is blocked by the service
    static constexpr int32_t kAcceptedQueued = 4;  // an agent took the session

    // Never sent.
    [[nodiscard]] std::optional<std::string> encode() const override { return std::nullopt; }
    // {"code": boolean, "data": {"status": integer}, "msg": text}: with a true "code" result is
    // "data"."status" (0 when "data" is not an object); otherwise result is kNoAgent and errMsg
    // "msg". A body that is not a JSON object leaves result 0, which nothing acts on.
    void decodeWithData(const std::optional<std::string>& data) override;

    int32_t result = 0;
    std::optional<std::string> errMsg;
};
