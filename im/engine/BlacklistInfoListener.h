#pragma once

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// The outcome of a blacklist query: the user ids joined by "\n".
class BlacklistInfoListener {
  public:
    virtual ~BlacklistInfoListener() = default;
    virtual void OnSuccess(const char* userIds) = 0;
    virtual void OnError(int code) = 0;
};

}  // namespace Vexaro
