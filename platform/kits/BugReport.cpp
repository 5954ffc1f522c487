/*
 * Holds the bug-report settings in memory for one process-wide object. start() replaces the key
 * and the gesture choice together, and the getters return copies read under the same mutex, so a
 * reader never sees a half-written string. The first call of shared() registers a hook that puts
 * the object back to its state before start().
 */
#include "platform/kits/BugReport.h"

#include <mutex>

#include "platform/base/Reset.h"

namespace kits {

struct BugReport::State {
    mutable std::mutex mutex;
    std::string appKey;
    bool started = false;
    bool invocationGesture = false;
    bool buttonShown = false;
};

BugReport& BugReport::shared() {
    // Built once even when threads race for the first call, and never deleted, so the pointer held
    // by the reset hook stays valid.
    static BugReport* instance = [] {
        auto* report = new BugReport;
        base::registerReset([report] { report->reset(); });
        return report;
    }();
    return *instance;
}

BugReport::BugReport() : state_(std::make_unique<State>()) {}
BugReport::~BugReport() = default;

void BugReport::reset() {
    std::lock_guard lock(state_->mutex);
    // The fields are cleared one by one because the mutex held here lives in State itself, so
    // State cannot be swapped for a new one.
    state_->appKey.clear();
    state_->started = false;
    state_->invocationGesture = false;
    state_->buttonShown = false;
}

void BugReport::start(const std::string& appKey, bool invocationGesture) {
    std::lock_guard lock(state_->mutex);
    state_->appKey = appKey;
    state_->started = true;
    state_->invocationGesture = invocationGesture;
    state_->buttonShown = false;
}

bool BugReport::isStarted() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::string BugReport::appKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->appKey;
}

bool BugReport::isInvocationGestureEnabled() const {
    std::lock_guard lock(state_->mutex);
    return state_->invocationGesture;
}

void BugReport::setReportButtonShown(bool shown) {
    std::lock_guard lock(state_->mutex);
    state_->buttonShown = shown;
}

bool BugReport::isReportButtonShown() const {
    std::lock_guard lock(state_->mutex);
    return state_->buttonShown;
}

}  // namespace kits
