#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VXPublicServiceDataSource;
struct VXPublicServiceMenuItem;

class VXPublicServiceDataSource;

// The library's second singleton: the listener adapters reach the facade's internal
// operations through it (retry schedule, connect timer, token).
class VXIMInternalClient {
  public:
    static VXIMInternalClient& sharedVXIMInternalClient();

    void startRetry();
    void stopRetry();
    void clearConnectTimer();
    void clearCurrentToken();

    // --- Public services
    // The app's data source for the public-service pages; null unless the app installs one.
    // Safe from any thread.
    [[nodiscard]] std::shared_ptr<VXPublicServiceDataSource> publicServiceDataSource() const;
    void setPublicServiceDataSource(std::shared_ptr<VXPublicServiceDataSource> dataSource);
    // Forwards to the facade's operation of the same name.
    void uploadUserInfoWithName(const std::string& name, const std::string& data,
                                std::function<void(const std::string& token)> success,
                                std::function<void(int errorCode, const std::string& text)> error);
    // The menu items of a menu array (type 0 items hold their "children", an empty list when
    // they have none).
    [[nodiscard]] std::vector<VXPublicServiceMenuItem> generatePublicServiceMenuItems(
        const nlohmann::json& array) const;

    VXIMInternalClient(const VXIMInternalClient&) = delete;
    VXIMInternalClient& operator=(const VXIMInternalClient&) = delete;

  private:
    VXIMInternalClient() = default;
    mutable std::mutex mutex_;
    std::shared_ptr<VXPublicServiceDataSource> publicServiceDataSource_;
};
