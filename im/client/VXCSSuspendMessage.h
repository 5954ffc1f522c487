#pragma once

#include <string>

#include "im/client/VXCSSessionIdentifiers.h"

// "VX:CsSp": the user leaves a customer-service session. Sent only, never stored; carries no
// sender.
class VXCSSuspendMessage : public VXCSSessionIdentifiers {
    VX_MESSAGE_CONTENT_CLASS(VXCSSuspendMessage)
  public:
    static std::string getObjectName() { return "VX:CsSp"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }
};
