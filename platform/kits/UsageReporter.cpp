/*
 * Appends usage reports to a local log and keeps the app key and device token in memory. The four
 * record methods only shape their fields; write then stamps them with time and kind and appends
 * the line. One mutex guards both the kept values and the append. Recording does not look at
 * whether start was called.
 */
#include "platform/kits/UsageReporter.h"

#include <cstdio>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/kits/EventLog.h"

namespace kits {

struct UsageReporter::State {
    mutable std::mutex mutex;
    std::string appKey;
    std::string deviceToken;
    bool started = false;
    // Stays set after the first failed append, even if later ones succeed; only reset clears it,
    // so a lasting failure prints one message and not one per report.
    bool toldWriteFailure = false;
};

UsageReporter& UsageReporter::shared() {
    // Never destroyed: reports may still come while the process exits.
    static UsageReporter* instance = [] {
        // The initializer of a function static runs once even when threads race here, so the reset
        // hook is registered a single time. The raw pointer it captures stays valid because the
        // instance is never deleted.
        auto* reporter = new UsageReporter;
        base::registerReset([reporter] { reporter->reset(); });
        return reporter;
    }();
    return *instance;
}

UsageReporter::UsageReporter() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it; the header only declares
// that type.
UsageReporter::~UsageReporter() = default;

// Clears the values in memory; the log file keeps its lines.
void UsageReporter::reset() {
    std::lock_guard lock(state_->mutex);
    state_->appKey.clear();
    state_->deviceToken.clear();
    state_->started = false;
    state_->toldWriteFailure = false;
}

// A second call simply replaces the key.
void UsageReporter::start(const std::string& appKey) {
    std::lock_guard lock(state_->mutex);
    state_->appKey = appKey;
    state_->started = true;
}

bool UsageReporter::isStarted() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::string UsageReporter::appKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->appKey;
}

void UsageReporter::setDeviceToken(const std::string& token) {
    std::lock_guard lock(state_->mutex);
    state_->deviceToken = token;
}

std::string UsageReporter::deviceToken() const {
    std::lock_guard lock(state_->mutex);
    return state_->deviceToken;
}

bool UsageReporter::recordNotificationEvent(const std::string& pushId) {
    return write("notification", {{"id", pushId}});
}

bool UsageReporter::recordEvent(const std::string& key, const std::optional<nlohmann::json>& segmentation,
                                int count, std::optional<double> sum) {
    nlohmann::json fields = {{"key", key}, {"count", count}};
    // Segmentation that is not a JSON object, such as an array, is left out, and the event is
    // still written.
    if (segmentation && segmentation->is_object()) fields["segmentation"] = *segmentation;
    // Tests presence, not value: a sum of 0 is written.
    if (sum) fields["sum"] = *sum;
    return write("event", std::move(fields));
}

bool UsageReporter::recordLocation(double latitude, double longitude) {
    return write("location", {{"latitude", latitude}, {"longitude", longitude}});
}

bool UsageReporter::recordUserDetails(const nlohmann::json& details) {
    // Details of another JSON type become {}, so a reader can count on an object.
    return write("userDetails", {{"details", details.is_object() ? details : nlohmann::json::object()}});
}

std::string UsageReporter::logPath() {
    return base::files::join(base::paths::home(), "Library/UsageReports/events.log");
}

std::vector<nlohmann::json> UsageReporter::loggedReports() {
    return readEventLines(logPath());
}

bool UsageReporter::write(const std::string& kind, nlohmann::json fields) {
    // Set last, so these two override fields of the same name. The time is read before the lock is
    // taken, so lines from competing threads may stand slightly out of time order.
    fields["time"] = base::Clock::now();
    fields["kind"] = kind;
    // The lock is held across the append so that concurrent lines never interleave.
    std::lock_guard lock(state_->mutex);
    // The mutex is not recursive: code run under it must not call the locking accessors such as
    // appKey(). logPath() takes no lock.
    const bool written = appendEventLine(logPath(), fields);
    if (!written && !state_->toldWriteFailure) {
        state_->toldWriteFailure = true;
        std::fprintf(stderr, "usage reports: %s cannot be written; reports are dropped\n", logPath().c_str());
    }
    return written;
}

}  // namespace kits
