// VXIMClient: the public-service web pages.
#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceWebViewController.h"

std::shared_ptr<VXPublicServiceWebViewController> VXIMClient::getPublicServiceWebViewController(
    const std::string& url) const {
    return getPublicServiceWebViewController(url, VXPublicServicePageAddress::ServiceOwn);
}

std::shared_ptr<VXPublicServiceWebViewController> VXIMClient::getPublicServiceWebViewController(
    const std::string& url, VXPublicServicePageAddress address) const {
    return std::make_shared<VXPublicServiceWebViewController>(url, address);
}
