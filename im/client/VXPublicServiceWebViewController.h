#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXJSBridgeWebView.h"
#include "im/client/VXPublicServiceWebViewDelegate.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

class VXJSBridgePageScript;
class VXJSPublicServiceHandler;
namespace ui {
class ProgressView;
}

// Whose page a page screen shows, as its opener knows it: the public service that the
// conversation it was tapped in talks with (an item of its menu, an article it sent there), or
// the one whose profile opened it; nobody's for an address anyone may have written (a link in a
// message, an article a peer sent). A service is known by its account id, whichever of the two
// public-service conversation types shows it.
struct VXPublicServicePageOwner {
    std::string serviceId;  // empty: nobody's

    [[nodiscard]] static VXPublicServicePageOwner link() { return {}; }
    [[nodiscard]] static VXPublicServicePageOwner service(std::string id) { return {std::move(id)}; }
};

// A public service's web page (an article, a menu item's page, a link in a message) with the
// script bridge through which the page asks for a token for the signed-in user. "getToken"
// is answered by the handler in force: none before the first load, the refusing handler after
// every load, the enabled one after the page's "config". The bridge serves the app's own
// public service only (the three answers of getPublicServiceType, -Id and -Name, its token, the
// user's details uploaded under its name), so calls count only from that service's pages: a
// page of its origins (scheme, host and port), which are the origin of the setting
// "vexaro.publicServiceOrigin" (where the service's pages are served; the app's settings name
// the backend's), and the origin of the address the screen opened when the page is that
// service's own (its owner). A page of another public service, or of nobody's (a link), is
// served on the setting's origin alone. From anywhere else "config" and "getToken" are refused
// with {"status":"error"}, and no consent page shows. The user's consent is kept per service
// and origin (VXJSPublicServiceEnableHandler). The option button opens the address in the
// browser (http and https only) or copies it.
class VXPublicServiceWebViewController : public ui::ViewController,
                                         public VXJSBridgeWebViewDelegate,
                                         public VXPublicServiceWebViewDelegate,
                                         public ui::ActionSheetDelegate {
  public:
    static constexpr unsigned long kPublicServiceType = 8;
    static constexpr const char* kPublicServiceName = "维晓测试公众号";
    static constexpr double kProgressHideDelay = 0.3;

    static constexpr const char* kServiceOriginSetting = "vexaro.publicServiceOrigin";

    // initWithURLString:, with the page's owner.
    VXPublicServiceWebViewController(std::string urlString, VXPublicServicePageOwner owner);
    std::string className() const override { return "VXPublicServiceWebViewController"; }

    [[nodiscard]] std::shared_ptr<VXJSBridgeWebView> webView() const { return webView_; }
    [[nodiscard]] std::shared_ptr<ui::ProgressView> progress() const { return progress_; }
    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] const std::string& currentUrl() const { return currentUrl_; }
    [[nodiscard]] std::shared_ptr<VXJSPublicServiceHandler> jsHandler() const { return jsHandler_; }
    // The bridge's page-side script evaluated in the view when it loaded.
    [[nodiscard]] std::shared_ptr<VXJSBridgePageScript> pageScript() const { return pageScript_; }
    [[nodiscard]] bool isHideNavigationBar() const { return isHideNavigationBar_; }
    // The fixed portrait of the consent page (setting "vexaro.publicServicePortraitUrl").
    [[nodiscard]] static std::string authorizationPortraitUrl();

    // Scheme, host and port of an address, lower case, the port filled in; nullopt when the
    // address has no host.
    [[nodiscard]] static std::optional<std::string> originOf(const std::string& url);
    // The app's own public service, whose pages the bridge serves (setting
    // "vexaro.publicServiceId"): what getPublicServiceId answers.
    [[nodiscard]] static std::string servedServiceId();
    // The origin of the setting "vexaro.publicServiceOrigin", if it names one.
    [[nodiscard]] static std::optional<std::string> configuredOrigin();
    // The origins whose pages the bridge serves in this screen.
    [[nodiscard]] std::vector<std::string> serviceOrigins() const;
    // True when the page is the app's own service's, the one the bridge serves.
    [[nodiscard]] bool isServedServicesPage() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onOptionButtonPressed();

    // VXJSBridgeWebViewDelegate
    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) override;
    void webViewDidReceiveJSNotificationWithDictionary(VXJSBridgeWebView& webView,
                                                       const VXJSBridgeDictionary& dictionary,
                                                       const std::string& notificationId) override;

    // VXPublicServiceWebViewDelegate
    void sendResultEventWithCallbackId(const std::string& callbackId, const nlohmann::ordered_json& resultDict,
                                       bool doDelete) override;
    void presentAuthorizationViewControllerWithResult(std::function<void(bool granted)> result) override;
    unsigned long getPublicServiceType() override { return kPublicServiceType; }
    std::string getPublicServiceId() override;
    std::string getPublicServiceName() override { return kPublicServiceName; }

    // Enables the token handler for the page on show, when it is of the service's origins; the
    // other values are accepted and not used.
    void configWithCallbackId(const std::string& callbackId);

    // ui::ActionSheetDelegate
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  private:
    [[nodiscard]] std::weak_ptr<VXPublicServiceWebViewDelegate> weakDelegate();
    // The origin of the page on show (the last load that finished) when it is one of the
    // service's, else nullopt.
    [[nodiscard]] std::optional<std::string> shownServiceOrigin() const;

    std::shared_ptr<VXJSBridgeWebView> webView_;
    std::shared_ptr<ui::ProgressView> progress_;
    std::string url_;
    VXPublicServicePageOwner owner_;
    std::string currentUrl_;
    // Main thread: the pages that finished loading, counted, and the address of the one on
    // show. An answer goes only to the page that asked, and only while it is on show.
    unsigned long shownPage_ = 0;
    std::string shownUrl_;
    std::mutex callPagesLock_;
    std::map<std::string, unsigned long> callPages_;  // call id: the page that made it
    std::shared_ptr<VXJSPublicServiceHandler> jsHandler_;
    std::shared_ptr<VXJSBridgePageScript> pageScript_;
    bool isHideNavigationBar_ = false;
};
