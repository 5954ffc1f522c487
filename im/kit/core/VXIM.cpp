#include "im/kit/core/VXIM.h"

#include <cstdio>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"

namespace {

constexpr const char* kDispatchMessageNotification = "VXKitDispatchMessageNotification";
constexpr const char* kDispatchConnectionStatusChangedNotification =
    "VXKitDispatchConnectionStatusChangedNotification";

}  // namespace

VXIM& VXIM::sharedVXIM() {
    static VXIM* instance = [] {
        auto* made = new VXIM;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXIM::reset() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    conversationAvatarStyle_ = 0;
    messageAvatarStyle_ = 0;
    connectionStatusDelegate_.reset();
    receiveMessageDelegate_.reset();
    userInfoDataSource_.reset();
    groupInfoDataSource_.reset();
    groupUserInfoDataSource_.reset();
    logoutCount_ = 0;
}

void VXIM::initWithAppKey(const std::string& appKey) {
    {
        std::lock_guard lock(mutex_);
        if (!appKey_.empty() && appKey_ == appKey) {
            std::fprintf(stderr, "Warning:请不要重复调用Init！！！\n");
            return;
        }
        appKey_ = appKey;
    }
    // The key itself stays out of the log.
    std::fprintf(stderr, "messaging kit: not active yet; the app key is kept, no connection is made\n");
}

std::string VXIM::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void VXIM::setGlobalConversationAvatarStyle(int style) {
    std::lock_guard lock(mutex_);
    conversationAvatarStyle_ = style;
}

int VXIM::globalConversationAvatarStyle() const {
    std::lock_guard lock(mutex_);
    return conversationAvatarStyle_;
}

void VXIM::setGlobalMessageAvatarStyle(int style) {
    std::lock_guard lock(mutex_);
    messageAvatarStyle_ = style;
}

int VXIM::globalMessageAvatarStyle() const {
    std::lock_guard lock(mutex_);
    return messageAvatarStyle_;
}

void VXIM::setConnectionStatusDelegate(std::weak_ptr<VXIMConnectionStatusDelegate> delegate) {
    std::lock_guard lock(mutex_);
    connectionStatusDelegate_ = std::move(delegate);
}

std::shared_ptr<VXIMConnectionStatusDelegate> VXIM::connectionStatusDelegate() const {
    std::lock_guard lock(mutex_);
    return connectionStatusDelegate_.lock();
}

void VXIM::setReceiveMessageDelegate(std::weak_ptr<VXIMReceiveMessageDelegate> delegate) {
    std::lock_guard lock(mutex_);
    receiveMessageDelegate_ = std::move(delegate);
}

std::shared_ptr<VXIMReceiveMessageDelegate> VXIM::receiveMessageDelegate() const {
    std::lock_guard lock(mutex_);
    return receiveMessageDelegate_.lock();
}

void VXIM::setUserInfoDataSource(std::weak_ptr<VXIMUserInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    userInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMUserInfoDataSource> VXIM::userInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return userInfoDataSource_.lock();
}

void VXIM::setGroupInfoDataSource(std::weak_ptr<VXIMGroupInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    groupInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMGroupInfoDataSource> VXIM::groupInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return groupInfoDataSource_.lock();
}

void VXIM::setGroupUserInfoDataSource(std::weak_ptr<VXIMGroupUserInfoDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    groupUserInfoDataSource_ = std::move(dataSource);
}

std::shared_ptr<VXIMGroupUserInfoDataSource> VXIM::groupUserInfoDataSource() const {
    std::lock_guard lock(mutex_);
    return groupUserInfoDataSource_.lock();
}

void VXIM::logout() {
    {
        std::lock_guard lock(mutex_);
        ++logoutCount_;
    }
    std::fprintf(stderr, "messaging kit: not active yet; logout had no connection to end\n");
}

int VXIM::logoutCount() const {
    std::lock_guard lock(mutex_);
    return logoutCount_;
}

void VXIM::onConnectionStatusChanged(int status) {
    if (status != -1 && status != 11) {
        base::NotificationCenter::defaultCenter().post(kDispatchConnectionStatusChangedNotification, nullptr,
                                                       {{"status", status}});
    }
    if (auto delegate = connectionStatusDelegate()) delegate->onVXIMConnectionStatusChanged(status);
}

void VXIM::onReceived(const std::shared_ptr<VXMessage>& message, int left) {
    if (auto delegate = receiveMessageDelegate()) delegate->onVXIMReceiveMessage(message, left);
    base::NotificationCenter::defaultCenter().post(kDispatchMessageNotification, message.get(),
                                                   {{"left", left}});
}
