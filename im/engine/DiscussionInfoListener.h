#pragma once

#include "im/engine/DiscussionRecord.h"

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// The outcome of a discussion-information query; count is always 1.
class DiscussionInfoListener {
  public:
    virtual ~DiscussionInfoListener() = default;
    virtual void OnSuccess(const DiscussionRecord& discussion, int count) = 0;
    virtual void OnError(int code) = 0;
};

}  // namespace Vexaro
