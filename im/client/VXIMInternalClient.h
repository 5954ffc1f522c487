#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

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

    // ---- public-service web pages
    // The application's data source for the pages' tokens; nullptr unless set. Any thread.
    [[nodiscard]] std::shared_ptr<VXPublicServiceDataSource> publicServiceDataSource() const;
    void setPublicServiceDataSource(std::shared_ptr<VXPublicServiceDataSource> dataSource);
    // Uploads a user's details under name; one of the handlers is called once, on the engine's
    // thread: success with the server's token text, error with the code and "".
    void uploadUserInfoWithName(const std::string& name, const std::string& data,
                                std::function<void(const std::string& token)> success,
                                std::function<void(int errorCode, const std::string& text)> error);

    VXIMInternalClient(const VXIMInternalClient&) = delete;
    VXIMInternalClient& operator=(const VXIMInternalClient&) = delete;

  private:
    VXIMInternalClient() = default;

    // ---- public-service web pages
    mutable std::mutex dataSourceLock_;
    std::shared_ptr<VXPublicServiceDataSource> publicServiceDataSource_;  // protected by dataSourceLock_
};
