/*
 * Keeps the push start-up choices and the received payloads, and checks tags before they reach
 * kits::Push. Its own State is guarded by one mutex, while accepted tags live in Push under that
 * object's lock. setTags() takes or refuses a set as a whole and answers through the main queue;
 * filterValidTags() lets a caller drop the bad tags first.
 */
#include "platform/kits/PushRegistration.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/kits/Push.h"

namespace kits {
namespace {

// Counted in bytes, not characters: of a character that takes three bytes in UTF-8, 13 fit (39
// bytes) and a 14th makes the tag invalid.
constexpr size_t kMaxTagBytes = 40;
constexpr size_t kMaxTags = 1000;

}  // namespace

struct PushRegistration::State {
    mutable std::mutex mutex;
    int types = PushNotificationTypeNone;
    bool setUp = false;
    nlohmann::json launchOptions;
    std::string appKey;
    bool logEnabled = false;
    std::vector<nlohmann::json> payloads;
};

PushRegistration& PushRegistration::shared() {
    // Never destroyed: payloads may be handed over while the process exits.
    static PushRegistration* instance = [] {
        auto* registration = new PushRegistration;
        base::registerReset([registration] { registration->reset(); });
        return registration;
    }();
    return *instance;
}

PushRegistration::PushRegistration() : state_(std::make_unique<State>()) {}
PushRegistration::~PushRegistration() = default;

void PushRegistration::reset() {
    std::lock_guard lock(state_->mutex);
    state_->types = PushNotificationTypeNone;
    state_->setUp = false;
    state_->launchOptions = nullptr;
    state_->appKey.clear();
    state_->logEnabled = false;
    state_->payloads.clear();
}

void PushRegistration::registerForRemoteNotificationTypes(int types) {
    std::lock_guard lock(state_->mutex);
    // Bits other than the three known types are dropped, so 15 is stored as 7.
    state_->types =
        types & (PushNotificationTypeBadge | PushNotificationTypeSound | PushNotificationTypeAlert);
}

int PushRegistration::registeredTypes() const {
    std::lock_guard lock(state_->mutex);
    return state_->types;
}

void PushRegistration::setupWithOption(const nlohmann::json& launchOptions, const std::string& appKey) {
    std::lock_guard lock(state_->mutex);
    // Anything but an object is stored as JSON null, so launchOptions() returns either an object
    // or null.
    state_->launchOptions = launchOptions.is_object() ? launchOptions : nlohmann::json();
    state_->appKey = appKey;
    state_->setUp = true;
}

bool PushRegistration::isSetUp() const {
    std::lock_guard lock(state_->mutex);
    return state_->setUp;
}

nlohmann::json PushRegistration::launchOptions() const {
    std::lock_guard lock(state_->mutex);
    return state_->launchOptions;
}

std::string PushRegistration::appKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->appKey;
}

void PushRegistration::setLogEnabled(bool enabled) {
    std::lock_guard lock(state_->mutex);
    state_->logEnabled = enabled;
}

bool PushRegistration::isLogEnabled() const {
    std::lock_guard lock(state_->mutex);
    return state_->logEnabled;
}

bool PushRegistration::isValidTag(const std::string& tag) {
    if (tag.empty() || tag.size() > kMaxTagBytes) return false;
    // Read as unsigned char because isalnum is undefined for negative values, and because the test
    // for 0x80 and above needs the byte's real value. Such bytes pass without a check of their
    // encoding.
    for (unsigned char c : tag) {
        const bool allowed = c >= 0x80 || std::isalnum(c) || std::strchr("_@!#$&*+=.|", c) != nullptr;
        // strchr also matches the string's closing zero, so a zero byte inside a tag would count
        // as allowed without this second test.
        if (!allowed || c == '\0') return false;
    }
    return true;
}

std::set<std::string> PushRegistration::filterValidTags(const std::set<std::string>& tags) {
    std::set<std::string> valid;
    for (const std::string& tag : tags) {
        // Invalid tags do not use up the limit, since only kept ones are counted.
        if (valid.size() == kMaxTags) break;
        if (isValidTag(tag)) valid.insert(tag);
    }
    return valid;
}

// One bad tag or a set of 1001 refuses everything and leaves the earlier tags in Push. The mutex
// must not be held here, because isLogEnabled() locks it and it is not recursive.
void PushRegistration::setTags(const std::set<std::string>& tags, TagsCallback callback) {
    bool allValid = tags.size() <= kMaxTags;
    for (const std::string& tag : tags) allValid = allValid && isValidTag(tag);
    if (allValid) Push::shared().setTags(tags);
    const int code = allValid ? PushResultOK : PushResultInvalidTags;
    if (isLogEnabled()) std::fprintf(stderr, "push: %zu tags sent, answer %d\n", tags.size(), code);
    if (!callback) return;
    // The block owns copies of the tags and the callback, as the caller's may be gone when it
    // runs. The alias is read at that moment, so a change made in between is the one reported.
    base::mainQueue().async(
        [callback = std::move(callback), code, tags] { callback(code, tags, Push::shared().alias()); });
}

void PushRegistration::handleRemoteNotification(const nlohmann::json& payload) {
    std::lock_guard lock(state_->mutex);
    // Payloads pile up until reset(); reading them with receivedPayloads() does not remove them.
    state_->payloads.push_back(payload);
}

std::vector<nlohmann::json> PushRegistration::receivedPayloads() const {
    std::lock_guard lock(state_->mutex);
    return state_->payloads;
}

}  // namespace kits
