#pragma once

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// The outcome of a quiet-hours query: the start time text and the span in minutes (empty and 0
// when no quiet hours are set).
class PushSettingListener {
  public:
    virtual ~PushSettingListener() = default;
    virtual void OnSuccess(const char* startTime, int spanMinutes) = 0;
    virtual void OnError(int code) = 0;
};

}  // namespace Vexaro
