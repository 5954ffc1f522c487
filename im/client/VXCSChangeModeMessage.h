#pragma once

#include <string>

#include "im/client/VXCSSessionIdentifiers.h"

// "VX:CSCha": asks the service for a human agent. Sent only, never stored; carries no sender.
class VXCSChangeModeMessage : public VXCSSessionIdentifiers {
    VX_MESSAGE_CONTENT_CLASS(VXCSChangeModeMessage)
  public:
    static std::string getObjectName() { return "VX:CSCha"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }
};
