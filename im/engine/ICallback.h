#pragma once

#include <cstdint>

namespace Vexaro {

// How the connection hands an answer to whoever waits for it: a command, a waiting-table
// entry or the connect completion. Texts are terminated UTF-8 and may be null where the
// caller has none; they are valid only during the call.
class ICallback {
  public:
    virtual ~ICallback() = default;
    // The answer payload; 1 when kept, 0 when ignored.
    virtual int SetResponseData(const uint8_t* bytes, int length) = 0;
    // The answer status (0 is success) and the server time as decimal text.
    virtual void OnResponse(int status, const char* timeText) = 0;
    // The server's message UID from a publish acknowledgement.
    virtual void SetMessageUId(const char* text) = 0;
};

}  // namespace Vexaro
