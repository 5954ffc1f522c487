#pragma once

#include <memory>
#include <string>

namespace kits {

// The in-app bug-reporting client kit: it keeps its key, whether a gesture (a shake) opens
// a report, and whether the floating report button is shown. Thread-safe.
class BugReport {
  public:
    static BugReport& shared();

    // Starting hides the report button: it is switched on later, for one run of the app.
    void start(const std::string& appKey, bool invocationGesture);
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] std::string appKey() const;
    [[nodiscard]] bool isInvocationGestureEnabled() const;

    void setReportButtonShown(bool shown);
    [[nodiscard]] bool isReportButtonShown() const;

    BugReport(const BugReport&) = delete;
    BugReport& operator=(const BugReport&) = delete;

  private:
    BugReport();
    ~BugReport();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
