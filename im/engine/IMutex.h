#pragma once

namespace Vexaro {

// The locking interface the engine's shared objects are written against.
class IMutex {
  public:
    virtual ~IMutex() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

}  // namespace Vexaro
