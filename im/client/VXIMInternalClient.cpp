/*
 * Gives library code one shared object for internal operations. The retry, connect-timer and token
 * calls go straight on to the shared VXIMClient, the public-service data source is held here, and
 * a user-info upload goes directly to the engine.
 */
#include "im/client/VXIMInternalClient.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/engine/EntryPointsAccounts.h"
#include "platform/base/Reset.h"

VXIMInternalClient& VXIMInternalClient::sharedVXIMInternalClient() {
    static VXIMInternalClient* instance = [] {
        // The instance is created once and not deleted here, so references to it stay valid. A
        // reset therefore drops only the installed data source, through the registered hook, and
        // leaves the object in place.
        auto* made = new VXIMInternalClient;
        base::registerReset([made] { made->setPublicServiceDataSource(nullptr); });
        return made;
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

// ---- public-service web pages

std::shared_ptr<VXPublicServiceDataSource> VXIMInternalClient::publicServiceDataSource() const {
    std::lock_guard<std::mutex> guard(dataSourceLock_);
    return publicServiceDataSource_;
}

void VXIMInternalClient::setPublicServiceDataSource(std::shared_ptr<VXPublicServiceDataSource> dataSource) {
    std::lock_guard<std::mutex> guard(dataSourceLock_);
    publicServiceDataSource_ = std::move(dataSource);
}

void VXIMInternalClient::uploadUserInfoWithName(const std::string& name, const std::string& data,
                                                std::function<void(const std::string& token)> success,
                                                std::function<void(int errorCode, const std::string& text)> error) {
    // The callbacks move into a heap-allocated listener, so they do not depend on this call's
    // frame; name and data are only lent as pointers into the caller's strings.
    Vexaro::UploadUserInfo(name.c_str(), data.c_str(), 1,
                           new VXUploadUserInfoResultListener(std::move(success), std::move(error)));
}
