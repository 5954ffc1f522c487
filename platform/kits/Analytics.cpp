/*
 * Turns page begins, page ends and custom events into JSON lines appended to a log under the home
 * directory, and reads them back as AnalyticsEvent values. The three logging calls differ only in
 * the kind they hand to write, which stamps the clock time and the current version on the line.
 * One mutex guards the state of the shared instance. Logging does not depend on start: an event
 * before it is written too, with an empty version until setAppVersion is called.
 */
#include "platform/kits/Analytics.h"

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/kits/EventLog.h"

namespace kits {

struct Analytics::State {
    mutable std::mutex mutex;
    std::string appKey;
    std::string version;
    bool started = false;
    bool logEnabled = false;
    // Set by the first failed append and cleared only by reset, so a later success does not bring
    // the message back.
    bool toldWriteFailure = false;
};

Analytics& Analytics::shared() {
    // Never destroyed: pages may still end while the process exits.
    static Analytics* instance = [] {
        auto* analytics = new Analytics;
        // The hook clears this same instance instead of replacing it, so references handed out by
        // shared stay valid.
        base::registerReset([analytics] { analytics->reset(); });
        return analytics;
    }();
    return *instance;
}

Analytics::Analytics() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
Analytics::~Analytics() = default;

// Clears the memory only; lines already in the log file stay there.
void Analytics::reset() {
    std::lock_guard lock(state_->mutex);
    state_->appKey.clear();
    state_->version.clear();
    state_->started = false;
    state_->logEnabled = false;
    state_->toldWriteFailure = false;
}

void Analytics::start(const std::string& appKey) {
    std::lock_guard lock(state_->mutex);
    state_->appKey = appKey;
    state_->started = true;
}

bool Analytics::isStarted() const {
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::string Analytics::appKey() const {
    std::lock_guard lock(state_->mutex);
    return state_->appKey;
}

void Analytics::setAppVersion(const std::string& version) {
    std::lock_guard lock(state_->mutex);
    state_->version = version;
}

std::string Analytics::appVersion() const {
    std::lock_guard lock(state_->mutex);
    return state_->version;
}

void Analytics::setLogEnabled(bool enabled) {
    std::lock_guard lock(state_->mutex);
    state_->logEnabled = enabled;
}

bool Analytics::isLogEnabled() const {
    std::lock_guard lock(state_->mutex);
    return state_->logEnabled;
}

bool Analytics::beginLogPageView(const std::string& pageName) {
    return write("begin", pageName);
}
bool Analytics::endLogPageView(const std::string& pageName) {
    return write("end", pageName);
}
bool Analytics::event(const std::string& eventId) {
    return write("event", eventId);
}

std::string Analytics::logPath() {
    return base::files::join(base::paths::home(), "Library/Analytics/events.log");
}

bool Analytics::write(const char* kind, const std::string& name) {
    // The mutex is held across the append so that concurrent lines never interleave.
    std::lock_guard lock(state_->mutex);
    nlohmann::json line = {
        {"time", base::Clock::now()}, {"event", kind}, {"page", name}, {"version", state_->version}};
    const std::string path = logPath();
    const bool written = appendEventLine(path, line);
    if (!written && !state_->toldWriteFailure) {
        state_->toldWriteFailure = true;
        std::fprintf(stderr, "analytics: %s cannot be written; page events are dropped\n", path.c_str());
    }
    // Does not look at written, so a line that failed to reach the file is still echoed.
    if (state_->logEnabled) std::fprintf(stderr, "analytics: %s\n", base::toJsonText(line).c_str());
    return written;
}

std::vector<AnalyticsEvent> Analytics::loggedEvents() {
    std::vector<AnalyticsEvent> events;
    for (const nlohmann::json& line : readEventLines(logPath())) {
        const auto time = line.find("time");
        // On a JSON value that is not an object, find gives end(), so such a line is skipped as
        // well; the number check keeps get<double> from throwing.
        if (time == line.end() || !time->is_number()) continue;
        events.push_back({time->get<double>(), base::jsonText(line, "event"), base::jsonText(line, "page"),
                          base::jsonText(line, "version")});
    }
    return events;
}

}  // namespace kits
