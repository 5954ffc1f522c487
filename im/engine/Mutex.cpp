/*
 * Forwards both calls to the wrapped standard mutex; Lock blocks until it is free.
 */
#include "im/engine/Mutex.h"

namespace Vexaro {

void Mutex::Lock() {
    mutex_.lock();
}

void Mutex::Unlock() {
    mutex_.unlock();
}

}  // namespace Vexaro
