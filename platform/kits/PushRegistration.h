#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

namespace kits {

// The remote-notification types, as bits: alert | badge | sound is 7.
enum PushNotificationType : int {
    PushNotificationTypeNone = 0,
    PushNotificationTypeBadge = 1 << 0,
    PushNotificationTypeSound = 1 << 1,
    PushNotificationTypeAlert = 1 << 2,
};

// The answer codes of a tag change.
enum PushResultCode : int { PushResultOK = 0, PushResultInvalidTags = 1 };

// The push kit's start-up and hand-over side, beside kits::Push (which keeps the alias,
// tags, badge and device token): the registered notification types, the set-up with the
// launch options, the logging switch, tags through the service's filter, and the payloads
// of remote notifications. Thread-safe.
class PushRegistration {
  public:
    using TagsCallback =
        std::function<void(int resultCode, const std::set<std::string>& tags, const std::string& alias)>;

    static PushRegistration& shared();

    // categories are not supported: the app registers none.
    void registerForRemoteNotificationTypes(int types);
    [[nodiscard]] int registeredTypes() const;

    // launchOptions is the launch's option dictionary (an object; null when there is none).
    void setupWithOption(const nlohmann::json& launchOptions, const std::string& appKey);
    [[nodiscard]] bool isSetUp() const;
    [[nodiscard]] nlohmann::json launchOptions() const;
    [[nodiscard]] std::string appKey() const;

    void setLogEnabled(bool enabled);
    [[nodiscard]] bool isLogEnabled() const;

    // The tags the service accepts: 1 to 40 bytes of letters, digits, non-ASCII characters
    // and _ @ ! # $ & * + = . |; at most 1000 of them (the first in set order are kept).
    [[nodiscard]] static std::set<std::string> filterValidTags(const std::set<std::string>& tags);
    [[nodiscard]] static bool isValidTag(const std::string& tag);

    // Sends the device's tags: kits::Push keeps them when every tag is valid; otherwise
    // nothing changes and the answer is PushResultInvalidTags. callback (may be empty) gets
    // the answer, the tags and the alias on the main queue.
    void setTags(const std::set<std::string>& tags, TagsCallback callback);

    // A remote notification's payload handed to the service, kept in arrival order.
    void handleRemoteNotification(const nlohmann::json& payload);
    [[nodiscard]] std::vector<nlohmann::json> receivedPayloads() const;

    PushRegistration(const PushRegistration&) = delete;
    PushRegistration& operator=(const PushRegistration&) = delete;

  private:
    PushRegistration();
    ~PushRegistration();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
