#include "im/kit/core/VXLoaderObservation.h"

#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"

void VXReleaseLoaderObserverOnMainQueue(std::shared_ptr<void> held) {
    if (!held || base::RunLoop::isMainThread()) return;
    base::mainQueue().async([held = std::move(held)] {});
}
