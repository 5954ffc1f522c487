#pragma once

#include <cstdint>

namespace Vexaro {

// How one media transfer over HTTP reports: progress any number of times, the body of a
// download once, and exactly one OnComplete (0 on success). Every call runs on the
// transfer's own thread; after OnComplete the transfer never touches the callback again,
// so the callback may end its own life there.
class IUpdownCallback {
  public:
    virtual ~IUpdownCallback() = default;
    virtual void OnProgress(int percent) = 0;
    virtual void OnComplete(int status, const char* text) = 0;
    // The whole body of a download, just before its OnComplete(0, "ok").
    virtual void OnData(int length, const uint8_t* bytes) = 0;
};

}  // namespace Vexaro
