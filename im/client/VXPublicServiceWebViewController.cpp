/*
 * Shows a web page and answers its script calls for a token while the page on show is of an
 * accepted origin. A load request installs the refusing handler, and a finished load records the
 * address and raises the page count. The page's "config" then installs the enabled handler, and
 * "getToken" goes to whichever handler is in force. An accepted call is stored with the page count
 * of that moment, and its answer is delivered only while that count still holds. A page's calls
 * therefore count only once its load has finished.
 */
#include "im/client/VXPublicServiceWebViewController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "im/client/VXJSBridgePageScript.h"
#include "im/client/VXJSPublicServiceDisableHandler.h"
#include "im/client/VXJSPublicServiceEnableHandler.h"
#include "im/client/VXPublicServiceAuthorizationViewController.h"
#include "platform/base/Bundle.h"
#include "platform/base/Queue.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kStringsTable = "VexaroKit";
constexpr const char* kOpenInBrowserKey = "OpenURLInBrowser";
constexpr const char* kCopyKey = "CopyURL";
constexpr const char* kCancelKey = "Cancel";
// These indexes match the order in which onOptionButtonPressed lists the two titles, so the two
// places must change together.
constexpr int kOpenInBrowserButton = 0;
constexpr int kCopyButton = 1;

std::string localized(const char* key) {
    return base::Bundle::main().localizedStringForKey(key, kStringsTable);
}

nlohmann::ordered_json statusOnly(const char* status) {
    return nlohmann::ordered_json{{"status", status}};
}

// An absent key and a value that is no text both give an empty string, so a call without a textual
// task matches no task name and is ignored.
std::string textOf(const VXJSBridgeDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end()) return {};
    const auto* text = std::get_if<std::string>(&found->second.value);
    return text ? *text : std::string();
}

}  // namespace

VXPublicServiceWebViewController::VXPublicServiceWebViewController(std::string urlString,
                                                                   VXPublicServicePageOwner owner)
    : url_(std::move(urlString)), owner_(std::move(owner)) {}

std::string VXPublicServiceWebViewController::authorizationPortraitUrl() {
    return base::Settings::string("vexaro.publicServicePortraitUrl", "http://127.0.0.1:18080/mp/portrait.png");
}

std::string VXPublicServiceWebViewController::servedServiceId() {
    return base::Settings::string("vexaro.publicServiceId", "kqx-jobs");
}

std::string VXPublicServiceWebViewController::getPublicServiceId() {
    return servedServiceId();
}

// Brings addresses into one form so that origins can be compared as plain strings. Scheme "HTTPS"
// with authority "me@Host" gives scheme "https", host "host" and port "443", the same as when the
// port is written out.
std::optional<std::string> VXPublicServiceWebViewController::originOf(const std::string& url) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return std::nullopt;
    std::string scheme = url.substr(0, schemeEnd);
    for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t hostStart = schemeEnd + 3;
    // The authority ends at the first slash, question mark or hash, so an at sign or colon in the
    // path or query is never taken for part of the host.
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    // User information never makes a second origin of the same host: it is dropped.
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    for (auto& c : authority) c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t colon = authority.rfind(':');
    // A colon with a closing bracket after it lies inside an IPv6 literal: "[::1]" has no port,
    // while "[::1]:8080" has port 8080.
    const bool hasPort = colon != std::string::npos && authority.find(']', colon) == std::string::npos;
    std::string host = hasPort ? authority.substr(0, colon) : authority;
    std::string port = hasPort ? authority.substr(colon + 1) : std::string();
    if (host.empty()) return std::nullopt;
    // A bare trailing colon also lands here and gets the default port. Schemes other than http and
    // https have no default, so their origin ends in a colon with nothing after it.
    if (port.empty()) port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    return scheme + "://" + host + ":" + port;
}

// The screen owns the handler that receives this pointer, so a strong one would let the two keep
// each other alive. The screen itself must be held by a shared_ptr for shared_from_this to work.
std::weak_ptr<VXPublicServiceWebViewDelegate> VXPublicServiceWebViewController::weakDelegate() {
    return std::dynamic_pointer_cast<VXPublicServiceWebViewDelegate>(shared_from_this());
}

std::optional<std::string> VXPublicServiceWebViewController::configuredOrigin() {
    return originOf(base::Settings::string(kServiceOriginSetting, ""));
}

// The first test keeps out pages that are nobody's, which would otherwise match if the service id
// setting were empty too.
bool VXPublicServiceWebViewController::isServedServicesPage() const {
    return !owner_.serviceId.empty() && owner_.serviceId == servedServiceId();
}

// The list is built anew for each check. It may hold the same origin twice, when the setting and
// the opened address agree, which does not matter to the search in shownServiceOrigin.
std::vector<std::string> VXPublicServiceWebViewController::serviceOrigins() const {
    std::vector<std::string> origins;
    if (auto configured = configuredOrigin()) origins.push_back(*configured);
    // The address's origin counts for a page of the app's own service only: another service's
    // page (from its conversation or profile) is on that service's origin, where the app's
    // service token and the user's details must not go.
    if (isServedServicesPage()) {
        if (auto own = originOf(url_)) origins.push_back(*own);
    }
    return origins;
}

std::optional<std::string> VXPublicServiceWebViewController::shownServiceOrigin() const {
    // The address of the load that finished, not of one still running: until the next page
    // answers, the old one is what shows and what calls.
    if (shownUrl_.empty()) return std::nullopt;
    const auto shown = originOf(shownUrl_);
    const auto origins = serviceOrigins();
    // An address without a host has no origin and is treated like a foreign one.
    if (!shown || std::find(origins.begin(), origins.end(), *shown) == origins.end()) return std::nullopt;
    return shown;
}

void VXPublicServiceWebViewController::loadView() {
    const ui::Rect bounds = ui::Screen::main().bounds();
    auto root = std::make_shared<ui::View>(bounds);
    root->setBackgroundColor(ui::Color::white());
    webView_ = VXJSBridgeWebView::make(bounds);
    webView_->setLoader(ui::WebView::httpLoader());
    root->addSubview(webView_);
    auto navigation = navigationController();
    const double barWidth = navigation ? navigation->navigationBar()->frame().size.width : bounds.size.width;
    progress_ = std::make_shared<ui::ProgressView>(ui::Rect::make(0, 0, barWidth, 2));
    // Added after the web view, so that the bar is drawn over the top edge of the page.
    root->addSubview(progress_);
    setView(root);
}

void VXPublicServiceWebViewController::viewDidLoad() {
    // The delegate must be set before the load below, since the load's callbacks install the
    // handler and record the page on show.
    webView_->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    // The button belongs to the screen's own navigation item, so capturing a strong pointer would
    // keep the screen alive for good.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto option = ui::BarButtonItem::withImage(ui::Image::named("Setting"), [weakSelf](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<VXPublicServiceWebViewController>(weakSelf.lock()))
            self->onOptionButtonPressed();
    });
    option->style = ui::BarButtonItemStyle::Plain;
    navigationItem().rightBarButtonItems = {option};
    pageScript_ = VXJSBridgePageScript::evaluateIn(webView_);
    // With an empty address nothing is requested, so no handler is installed and jsHandler_ stays
    // null.
    if (!url_.empty()) {
        progress_->setProgress(0);
        webView_->loadRequest(url_);
    }
}

void VXPublicServiceWebViewController::viewWillAppear(bool animated) {
    auto navigation = navigationController();
    if (navigation && navigation->isNavigationBarHidden()) {
        // Remembers that this screen revealed the bar, so that viewWillDisappear hides it again
        // only in that case and leaves a bar that was already visible alone.
        isHideNavigationBar_ = true;
        navigation->setNavigationBarHidden(false, animated);
    }
}

void VXPublicServiceWebViewController::viewWillDisappear(bool animated) {
    auto navigation = navigationController();
    if (navigation && isHideNavigationBar_) navigation->setNavigationBarHidden(true, animated);
}

bool VXPublicServiceWebViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) {
    // Addresses and titles come from the page: the log gets them escaped, without the query.
    std::fprintf(stderr, "Should page load?. %s\n", base::text::addressForLog(url).c_str());
    // This address runs ahead of shownUrl_, which waits for the load to finish. The option sheet
    // uses this one and the origin checks use the other; swapping them would judge the old page by
    // the address of the next.
    currentUrl_ = url;
    // What "config" enabled for one page does not carry over: the next page has to send it again.
    // The swap happens at the request, so the old page, while it still shows, also meets the
    // refusing handler.
    jsHandler_ = std::make_shared<VXJSPublicServiceDisableHandler>(weakDelegate());
    return true;
}

void VXPublicServiceWebViewController::webViewDidStartLoad(ui::WebView& webView) {
    // No real progress is measured: the bar moves to 0.8 and waits there until the load finishes.
    progress_->setProgress(0.8, true);
}

void VXPublicServiceWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    progress_->setProgress(1.0, true);
    // Pages are told apart by this count and not by address, so loading the same address again
    // also makes a new page, and answers still due to the earlier one no longer match.
    ++shownPage_;
    shownUrl_ = webView.currentURL();
    const std::string title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    std::fprintf(stderr, "the title is %s\n", base::text::escapedForLog(title).c_str());
    setTitle(title);
    // The weak pointer lets the bar go away with the screen if that closes before the delay is
    // over.
    std::weak_ptr<ui::ProgressView> progress = progress_;
    base::mainQueue().asyncAfter(kProgressHideDelay, [progress] {
        if (auto bar = progress.lock()) bar->setHidden(true);
    });
}

void VXPublicServiceWebViewController::didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) {
    // The page count and shownUrl_ keep the values of the last finished load, so that page still
    // counts as the one on show.
    progress_->setHidden(true);
}

void VXPublicServiceWebViewController::webViewDidReceiveJSNotificationWithDictionary(
    VXJSBridgeWebView& webView, const VXJSBridgeDictionary& dictionary, const std::string& notificationId) {
    const std::string task = textOf(dictionary, "task");
    // Other tasks are dropped without any answer to the page.
    if (task != "config" && task != "getToken") return;
    if (!shownServiceOrigin()) {
        std::fprintf(stderr, "public-service page: refused \"%s\" from an origin not the service's\n",
                     task.c_str());
        // Sent straight through the web view because the call was not entered in callPages_; this
        // class's own sendResultEventWithCallbackId would drop the answer.
        webView.sendResultEventWithCallbackId(notificationId, statusOnly("error"), true);
        return;
    }
    {
        // The entry must exist before either branch below runs, as an answer without one is
        // dropped. The lock is released first because "config" answers within this same call, and
        // that takes the same non-recursive mutex again.
        std::lock_guard lock(callPagesLock_);
        callPages_[notificationId] = shownPage_;
    }
    if (task == "config") {
        configWithCallbackId(notificationId);
        return;
    }
    // Keep the handler alive through its own call even if the page replaces it meanwhile.
    if (auto handler = jsHandler_)
        handler->getToken(notificationId);
    else
        sendResultEventWithCallbackId(notificationId, statusOnly("error"), true);
}

void VXPublicServiceWebViewController::configWithCallbackId(const std::string& callbackId) {
    // Tested here too because this method is public and can be reached without the check in the
    // bridge callback. Past the test origin holds a value, so when no origin is configured the
    // comparison given to the handler is false.
    const auto origin = shownServiceOrigin();
    if (!origin) {
        sendResultEventWithCallbackId(callbackId, statusOnly("error"), true);
        return;
    }
    // The handler answers for the page on show, whose origin keys the user's consent; the next
    // load replaces it.
    jsHandler_ = std::make_shared<VXJSPublicServiceEnableHandler>(weakDelegate(), *origin,
                                                                  origin == configuredOrigin());
    // Answered only after the handler is in place, so a page that calls "getToken" as soon as it
    // hears of the success meets the enabled one.
    sendResultEventWithCallbackId(callbackId, statusOnly("success"), true);
}

void VXPublicServiceWebViewController::sendResultEventWithCallbackId(const std::string& callbackId,
                                                                     const nlohmann::ordered_json& resultDict,
                                                                     bool doDelete) {
    if (!webView_) return;
    // A token goes to the page that asked, checked again when it is delivered: a page that
    // navigated away meanwhile (or was replaced by one of another origin) gets nothing.
    unsigned long page = 0;
    {
        std::lock_guard lock(callPagesLock_);
        const auto found = callPages_.find(callbackId);
        // The id is unknown when the call was never accepted or when a final answer has already
        // removed it.
        if (found == callPages_.end()) {
            std::fprintf(stderr, "public-service page: dropped an answer to a call it did not take\n");
            return;
        }
        // Copied out before the erase, which makes found invalid.
        page = found->second;
        // An answer with doDelete ends the call, so a second one for the same id is dropped above;
        // without it the entry stays for further answers.
        if (doDelete) callPages_.erase(found);
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The condition fails when the screen is gone, when another page has finished loading, or when
    // the origin is no longer accepted. A call made by page 2 whose answer is ready once page 3
    // shows compares 3 with 2 and is not delivered.
    webView_->sendResultEventWithCallbackId(callbackId, resultDict, doDelete, [weakSelf, page] {
        auto self = std::static_pointer_cast<VXPublicServiceWebViewController>(weakSelf.lock());
        return self && self->shownPage_ == page && self->shownServiceOrigin().has_value();
    });
}

void VXPublicServiceWebViewController::presentAuthorizationViewControllerWithResult(
    std::function<void(bool granted)> result) {
    // The name and portrait come from the app's constant and setting, not from the web page asking
    // for consent. The callback is moved into the consent page, so result must not be used after
    // this.
    auto page = std::make_shared<VXPublicServiceAuthorizationViewController>(
        getPublicServiceName(), authorizationPortraitUrl(), std::move(result));
    auto navigation = navigationController();
    if (navigation)
        navigation->presentViewController(page, true);
    else
        presentViewController(page, true);
}

void VXPublicServiceWebViewController::onOptionButtonPressed() {
    auto sheet = ui::ActionSheet::make("", std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
                                       localized(kCancelKey), std::nullopt,
                                       {localized(kOpenInBrowserKey), localized(kCopyKey)});
    sheet->actionSheetStyle = ui::ActionSheetStyle::BlackTranslucent;
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        std::fprintf(stderr, "button text is %s\n", sheet->buttonTitleAtIndex(i).c_str());
    sheet->showInView(view().get());
}

void VXPublicServiceWebViewController::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    // Cancel is recognised by the index the sheet reports, as it has no constant of its own here.
    if (buttonIndex == actionSheet.cancelButtonIndex()) return;
    if (buttonIndex == kOpenInBrowserButton) {
        // Only web addresses leave the app.
        auto& application = ui::Application::shared();
        if (ui::WebView::isWebAddress(currentUrl_) && application.canOpenURL(currentUrl_))
            application.openURL(currentUrl_);
    } else if (buttonIndex == kCopyButton) {
        // Copying takes the last requested address whatever its scheme, even while its page is
        // still loading.
        ui::Pasteboard::generalPasteboard().setString(currentUrl_);
    }
}
