#pragma once

#include <cstdint>

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// The outcome of a publish: status, the server's message UID and its send time in milliseconds
// (empty and 0 on failure and for operations without a message).
class PublishAckListener {
  public:
    virtual ~PublishAckListener() = default;
    virtual void OnComplete(int status, const char* messageUId, int64_t sentTime) = 0;
};

}  // namespace Vexaro
