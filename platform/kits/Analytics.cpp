#include "platform/kits/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"

namespace kits {
namespace {

// True when the file is missing, empty or ends its last line: a line written after a torn
// one (a crash mid-write) must start on a line of its own or both are lost.
bool endsWithNewline(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1)
        last = '\n';
    ::close(fd);
    return last == '\n';
}

}  // namespace

struct Analytics::State {
    mutable std::mutex mutex;
    std::string appKey;
    std::string version;
    bool started = false;
    bool logEnabled = false;
    bool toldWriteFailure = false;
};

Analytics& Analytics::shared() {
    // Never destroyed: pages may still end while the process exits.
    static Analytics* instance = [] {
        auto* analytics = new Analytics;
        base::registerReset([analytics] { analytics->reset(); });
        return analytics;
    }();
    return *instance;
}

Analytics::Analytics() : state_(std::make_unique<State>()) {}
Analytics::~Analytics() = default;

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
    const std::string text = base::toJsonText(line) + "\n";
    const std::string path = logPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    const bool written = base::files::createDirectories(folder) &&
                         base::files::append(path, endsWithNewline(path) ? text : "\n" + text);
    if (!written && !state_->toldWriteFailure) {
        state_->toldWriteFailure = true;
        std::fprintf(stderr, "analytics: %s cannot be written; page events are dropped\n", path.c_str());
    }
    if (state_->logEnabled) std::fprintf(stderr, "analytics: %s", text.c_str());
    return written;
}

std::vector<AnalyticsEvent> Analytics::loggedEvents() {
    std::vector<AnalyticsEvent> events;
    const std::optional<std::string> content = base::files::read(logPath());
    if (!content) return events;
    std::istringstream lines(*content);
    std::string text;
    while (std::getline(lines, text)) {
        const std::optional<nlohmann::json> line = base::parseJson(text);
        if (!line || !line->is_object()) continue;
        const auto time = line->find("time");
        if (time == line->end() || !time->is_number()) continue;
        events.push_back({time->get<double>(), base::jsonText(*line, "event"), base::jsonText(*line, "page"),
                          base::jsonText(*line, "version")});
    }
    return events;
}

}  // namespace kits
