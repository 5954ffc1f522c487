#pragma once

#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"

// The body the client sends for the change request and for leaving a session: the session's
// three identifiers, {"uid": uid, "sid": cid, "pid": pid}, each only when set ("{}" when none
// is). Neither content is ever received, so nothing is read.
class VXCSSessionIdentifiers : public VXMessageContent {
  public:
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>&) override {}

    std::optional<std::string> uid;
    std::optional<std::string> cid;  // the session id, sent as "sid"
    std::optional<std::string> pid;
};
