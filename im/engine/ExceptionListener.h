#pragma once

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// Receives every non-zero error code of the connection with its text, for as long as the client
// lives.
class ExceptionListener {
  public:
    virtual ~ExceptionListener() = default;
    virtual void OnException(int code, const char* text) = 0;
};

}  // namespace Vexaro
