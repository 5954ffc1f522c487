#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kits {

// The push service's client kit. It keeps what the app hands it (the alias that routes
// pushes to the signed-in user, the tags, the badge the service should show, the device
// token) so that every flow that talks to the push service runs here. Thread-safe: the
// account tool sets the alias from whatever thread saves or removes the account.
class Push {
  public:
    static Push& shared();

    // The alias the service delivers to; "" routes nothing to this device.
    void setAlias(const std::string& alias);
    [[nodiscard]] std::string alias() const;

    void setTags(std::set<std::string> tags);
    [[nodiscard]] std::set<std::string> tags() const;

    void setBadge(int badge);
    [[nodiscard]] int badge() const;

    // The raw device token bytes as the system hands them over.
    void registerDeviceToken(const std::string& token);
    [[nodiscard]] std::optional<std::string> deviceToken() const;

    Push(const Push&) = delete;
    Push& operator=(const Push&) = delete;

  private:
    Push();
    ~Push();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
