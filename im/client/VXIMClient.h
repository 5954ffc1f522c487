#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The messaging client library's facade: the one object through which the app and the
// messaging kit reach the client's services (connection, store, push registration, usage
// statistics). Thread-safe.
class VXIMClient {
  public:
    static VXIMClient& sharedVXIMClient();

    // The push device token as lower-case hexadecimal without blanks or angle brackets,
    // kept for the client's push registration. A token written the system's printed way
    // ("<1a2b 3c4d>") is brought into that form.
    void setDeviceToken(const std::string& token);
    [[nodiscard]] std::optional<std::string> deviceToken() const;

    // Hands a local notification's payload to the usage statistics.
    void recordLocalNotificationEvent(const nlohmann::json& userInfo);

    // Total unread messages of the stored conversations of the given conversation types
    // (1 private, 3 group, ...).
    [[nodiscard]] int getUnreadCount(const std::vector<int>& conversationTypes) const;

    VXIMClient(const VXIMClient&) = delete;
    VXIMClient& operator=(const VXIMClient&) = delete;

  private:
    VXIMClient();
    ~VXIMClient();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};
