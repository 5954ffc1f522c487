// VXIMClient: the public-service web pages.
#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceWebViewController.h"

// Makes a new page controller for the url on each call; the form without an owner derives one from
// the served service id and passes it to the other form.
std::shared_ptr<VXPublicServiceWebViewController> VXIMClient::getPublicServiceWebViewController(
    const std::string& url) const {
    return getPublicServiceWebViewController(
        url, VXPublicServicePageOwner::service(VXPublicServiceWebViewController::servedServiceId()));
}

std::shared_ptr<VXPublicServiceWebViewController> VXIMClient::getPublicServiceWebViewController(
    const std::string& url, VXPublicServicePageOwner owner) const {
    return std::make_shared<VXPublicServiceWebViewController>(url, std::move(owner));
}
