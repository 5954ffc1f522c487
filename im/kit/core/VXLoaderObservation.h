#pragma once

#include <memory>

#include "platform/base/NotificationCenter.h"

// Lets go of held at once on the main thread, else on the main queue.
void VXReleaseLoaderObserverOnMainQueue(std::shared_ptr<void> held);

// The handler the user and group loaders register for an observer. The app's data source may
// answer on any thread while the observer (a cell) goes on the main thread, and the
// notification centre does not wait for a running handler when the observer removes itself.
// So the handler holds the observer weakly: one that is gone, or going, is never called, and
// one whose last owner lets go while the handler runs stays whole until the handler returns.
// That last hold is let go on the main queue, where a cell's views are taken down.
template <typename Observer>
base::NotificationCenter::Handler VXLoaderObservation(std::weak_ptr<Observer> observer,
                                                      void (Observer::*answer)(const base::Notification&)) {
    return [observer = std::move(observer), answer](const base::Notification& notification) {
        auto held = observer.lock();
        if (!held) return;
        ((*held).*answer)(notification);
        VXReleaseLoaderObserverOnMainQueue(std::move(held));
    };
}
