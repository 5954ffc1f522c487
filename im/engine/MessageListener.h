#pragma once

#include "im/engine/MessageRecord.h"

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// Receives every stored or delivered message for as long as the client lives. left is 0 for a pushed
// message and counts down to 0 within a pulled batch.
class MessageListener {
  public:
    virtual ~MessageListener() = default;
    virtual void OnReceived(const MessageRecord& message, int left) = 0;
};

}  // namespace Vexaro
