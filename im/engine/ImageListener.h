#pragma once

namespace Vexaro {

// Listener contract: texts are UTF-8, never null, owned by the engine and valid only during
// the call; records and record arrays likewise. The engine never destroys a listener and
// does not touch a one-shot listener after its final call, so the listener may end its own
// life in that call. Calls arrive on an engine thread (or at once on the caller's thread
// when an operation is refused); implementations must not block for long.

// Progress and outcome of a media transfer: OnProgress may come many times before the one
// OnComplete, which carries the download URL (upload) or the local path (download).
class ImageListener {
  public:
    virtual ~ImageListener() = default;
    virtual void OnProgress(int percent) = 0;
    virtual void OnComplete(int status, const char* text) = 0;
};

}  // namespace Vexaro
