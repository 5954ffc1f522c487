#include "im/client/VXIMInternalClient.h"

#include "im/client/VXIMClient.h"

VXIMInternalClient& VXIMInternalClient::sharedVXIMInternalClient() {
    static VXIMInternalClient* instance = new VXIMInternalClient;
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
