#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// "VX:CsEva": the user's rating of a customer-service session. Sent only, never stored,
// never registered; carries no sender.
class VXCSEvaluateMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXCSEvaluateMessage)
  public:
    static std::string getObjectName() { return "VX:CsEva"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }

    static constexpr int32_t kRatesRobot = 0;
    static constexpr int32_t kRatesHuman = 1;

    // {"uid", "sid" (cid), "pid" each when set, "source", "suggest" (empty when not set),
    //  "isresolve" 1 or 0, "type" as decimal text}. Peers read "type" as a JSON text.
    [[nodiscard]] std::optional<std::string> encode() const override;
    // Nothing is read.
    void decodeWithData(const std::optional<std::string>&) override {}

    // The session's identifiers as the hand-shake response gave them.
    std::optional<std::string> uid;
    std::optional<std::string> cid;
    std::optional<std::string> pid;
    int32_t source = 0;                  // the rating
    std::optional<std::string> suggest;  // the user's comment
    bool isRobotResolved = false;
    int32_t type = kRatesRobot;
};
