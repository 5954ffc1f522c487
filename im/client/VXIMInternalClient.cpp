#include "im/client/VXIMInternalClient.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/client/VXPublicServiceMenuItem.h"
#include "platform/base/Reset.h"

VXIMInternalClient& VXIMInternalClient::sharedVXIMInternalClient() {
    static VXIMInternalClient* instance = [] {
        auto* created = new VXIMInternalClient;
        base::registerReset([created] { created->setPublicServiceDataSource(nullptr); });
        return created;
    }();
    return *instance;
}

void VXIMInternalClient::startRetry() {
    VXIMClient::sharedVXIMClient().startRetry();
}
void VXIMInternalClient::stopRetry() {
    VXIMClient::sharedVXIMClient().stopRetry();
}
void VXIMInternalClient::clearConnectTimer() {
    VXIMClient::sharedVXIMClient().clearConnectTimer();
}
void VXIMInternalClient::clearCurrentToken() {
    VXIMClient::sharedVXIMClient().clearCurrentToken();
}

// --- Public services

std::shared_ptr<VXPublicServiceDataSource> VXIMInternalClient::publicServiceDataSource() const {
    std::lock_guard lock(mutex_);
    return publicServiceDataSource_;
}

void VXIMInternalClient::setPublicServiceDataSource(std::shared_ptr<VXPublicServiceDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    publicServiceDataSource_ = std::move(dataSource);
}

void VXIMInternalClient::uploadUserInfoWithName(const std::string& name, const std::string& data,
                                                std::function<void(const std::string& token)> success,
                                                std::function<void(int errorCode, const std::string& text)> error) {
    VXIMClient::sharedVXIMClient().uploadUserInfoWithName(name, data, std::move(success), std::move(error));
}

std::vector<VXPublicServiceMenuItem> VXIMInternalClient::generatePublicServiceMenuItems(
    const nlohmann::json& array) const {
    return VXPublicServiceMenuItem::menuItemsFromJsonArray(array);
}
