/*
 * Records that hot patching was started and how often a sync was asked for, without fetching or
 * applying anything. start() and sync() are independent: sync() counts and reports whether or not
 * start() ran. The stored state sits behind one mutex and returns to its defaults through the
 * reset hook registered in shared().
 */
#include "platform/kits/HotPatch.h"

#include <cstdio>
#include <mutex>

#include "platform/base/Reset.h"

namespace kits {

struct HotPatch::State {
    mutable std::mutex mutex;
    std::string appKey;
    bool started = false;
    int syncs = 0;
    bool told = false;
};

HotPatch& HotPatch::shared() {
    static HotPatch* instance = [] {
        auto* patch = new HotPatch;
        base::registerReset([patch] { patch->reset(); });
        return patch;
    }();
    return *instance;
}

HotPatch::HotPatch() : state_(std::make_unique<State>()) {}
HotPatch::~HotPatch() = default;

void HotPatch::reset() {
    std::lock_guard lock(state_->mutex);
    state_->appKey.clear();
    state_->started = false;
    state_->syncs = 0;
    state_->told = false;
}

// A second call replaces the key but keeps the sync count and the once-only notice.
void HotPatch::start(const std::string& appKey) {
    std::lock_guard lock(state_->mutex);
    state_->appKey = appKey;
    state_->started = true;
}

bool HotPatch::isStarted() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::string HotPatch::appKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->appKey;
}

void HotPatch::sync() {
    std::lock_guard lock(state_->mutex);
    ++state_->syncs;
    // The count has already risen here, so three calls give a syncCount() of 3 and one printed
    // line. reset() lets the notice print again.
    if (state_->told) return;
    state_->told = true;
    std::fprintf(stderr, "hot patch: patching is off; nothing is downloaded or run\n");
}

int HotPatch::syncCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->syncs;
}

int HotPatch::appliedPatchCount() const {
    return 0;
}

}  // namespace kits
