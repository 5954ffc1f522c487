#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kits {

// The messaging library's usage-statistics reporter. It sends nothing anywhere: every report
// becomes one JSON line appended to home/Library/UsageReports/events.log with its "time"
// (seconds since 1970, process clock) and "kind":
//   "notification": "id" (the push's id as text);
//   "event": "key", "count", and "segmentation" (an object) and "sum" when given;
//   "location": "latitude", "longitude";
//   "userDetails": "details" (an object).
// The app key and the device token are kept, never written. Thread-safe; lines are whole.
class UsageReporter {
  public:
    static UsageReporter& shared();

    void start(const std::string& appKey);
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] std::string appKey() const;
    void setDeviceToken(const std::string& token);
    [[nodiscard]] std::string deviceToken() const;

    // Each false when the line could not be written (told on standard error once).
    bool recordNotificationEvent(const std::string& pushId);
    bool recordEvent(const std::string& key, const std::optional<nlohmann::json>& segmentation, int count,
                     std::optional<double> sum);
    bool recordLocation(double latitude, double longitude);
    bool recordUserDetails(const nlohmann::json& details);

    static std::string logPath();
    // The log's lines, oldest first; damaged lines are skipped.
    static std::vector<nlohmann::json> loggedReports();

    UsageReporter(const UsageReporter&) = delete;
    UsageReporter& operator=(const UsageReporter&) = delete;

  private:
    UsageReporter();
    ~UsageReporter();
    void reset();
    bool write(const std::string& kind, nlohmann::json fields);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
