/*
 * Stores the push settings that other code sets and reads. Each setter replaces the whole earlier
 * value, and each getter returns a copy taken under the mutex. The fields are independent: a new
 * alias leaves the tags, badge and token as they were. PushRegistration writes tags here and reads
 * the alias back for its callbacks.
 */
#include "platform/kits/Push.h"

#include <mutex>

#include "platform/base/Reset.h"

namespace kits {

struct Push::State {
    mutable std::mutex mutex;
    std::string alias;
    std::set<std::string> tags;
    int badge = 0;
    std::optional<std::string> deviceToken;
};

Push& Push::shared() {
    // Never destroyed: the alias may still be set from a request thread during exit.
    static Push* instance = [] {
        auto* push = new Push;
        base::registerReset([push] { push->reset(); });
        return push;
    }();
    return *instance;
}

Push::Push() : state_(std::make_unique<State>()) {}
Push::~Push() = default;

void Push::reset() {
    std::lock_guard lock(state_->mutex);
    state_->alias.clear();
    state_->tags.clear();
    state_->badge = 0;
    // Back to no token at all, which deviceToken() reports as nullopt; a registered empty string
    // still counts as a token.
    state_->deviceToken.reset();
}

void Push::setAlias(const std::string& alias) {
    std::lock_guard lock(state_->mutex);
    state_->alias = alias;
}

std::string Push::alias() const {
    std::lock_guard lock(state_->mutex);
    return state_->alias;
}

void Push::setTags(std::set<std::string> tags) {
    std::lock_guard lock(state_->mutex);
    // The set came in by value, so it is moved in and any copying is done before the lock is
    // taken.
    state_->tags = std::move(tags);
}

std::set<std::string> Push::tags() const {
    std::lock_guard lock(state_->mutex);
    return state_->tags;
}

void Push::setBadge(int badge) {
    std::lock_guard lock(state_->mutex);
    state_->badge = badge;
}

int Push::badge() const {
    std::lock_guard lock(state_->mutex);
    return state_->badge;
}

void Push::registerDeviceToken(const std::string& token) {
    std::lock_guard lock(state_->mutex);
    state_->deviceToken = token;
}

std::optional<std::string> Push::deviceToken() const {
    std::lock_guard lock(state_->mutex);
    return state_->deviceToken;
}

}  // namespace kits
