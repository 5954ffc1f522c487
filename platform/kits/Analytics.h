#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kits {

// One line of the analytics log.
struct AnalyticsEvent {
    double time = 0;      // seconds since 1970, from the process clock
    std::string event;    // "begin", "end" or "event"
    std::string page;     // the page name for "begin"/"end", the event id for "event"
    std::string version;  // the app version given at start, "" before
};

// The usage-analytics client kit. It sends nothing anywhere: every page begin and end (and
// every custom event) becomes one JSON line appended to home/Library/Analytics/events.log,
// {"time":..,"event":"begin","page":"..","version":".."}, which tests and support read
// back. Thread-safe; lines are written whole even when pages begin on several threads.
class Analytics {
  public:
    static Analytics& shared();

    // The app key is kept to say whether the kit was started; it is never written to the log.
    void start(const std::string& appKey);
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] std::string appKey() const;

    void setAppVersion(const std::string& version);
    [[nodiscard]] std::string appVersion() const;

    // With logging on, every line written also goes to standard error (for debugging).
    void setLogEnabled(bool enabled);
    [[nodiscard]] bool isLogEnabled() const;

    // False when the line could not be written (the failure is told on standard error once).
    bool beginLogPageView(const std::string& pageName);
    bool endLogPageView(const std::string& pageName);
    bool event(const std::string& eventId);

    // The log's path and its lines read back, oldest first; lines that do not read as an
    // event (a damaged or half-written line) are skipped.
    static std::string logPath();
    static std::vector<AnalyticsEvent> loggedEvents();

    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

  private:
    Analytics();
    ~Analytics();
    void reset();
    bool write(const char* kind, const std::string& name);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
