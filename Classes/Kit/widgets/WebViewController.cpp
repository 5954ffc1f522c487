/*
 * Builds a screen around a web view and reflects the load's progress in the HUD and the title.
 * loadView creates the web view, viewDidLoad makes this object its delegate and starts the
 * request, and the delegate callbacks do the rest. url_ is shared state: viewDidLoad replaces it
 * with its normalized form, which shouldStartLoadWithRequest later compares with. The address and
 * title therefore have to be set before the view loads.
 */
#include "Classes/Kit/widgets/WebViewController.h"

#include <cstdio>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kLoadingText = "加载中";
constexpr const char* kLoadErrorText = "加载出现错误!";

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that stand in a URL as they are: the unreserved and the reserved ones, and "#".
bool allowedInURL(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
    return kAllowed.find(char(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> WebViewController::pageName() const {
    return url_.value_or("");
}

std::string WebViewController::normalizedURL(const std::string& url) {
    if (url.empty()) return url;
    const std::string withScheme = url.find("://") == std::string::npos ? "http://" + url : url;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(withScheme.size());
    for (size_t i = 0; i < withScheme.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up shift to a nibble of 0 to 15 and index kHex
        // correctly: "é" (C3 A9) becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(withScheme[i]);
        // The bound keeps both digits inside the string. "a%20b%" keeps "%20" whole, while the
        // last "%" has no digits after it and becomes "%25".
        if (c == '%' && i + 2 < withScheme.size() && isHexDigit(withScheme[i + 1]) &&
            isHexDigit(withScheme[i + 2])) {
            out += withScheme.substr(i, 3);
            i += 2;
        } else if (c != '%' && allowedInURL(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

void WebViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());
    auto web = std::make_shared<ui::WebView>(root->bounds());
    web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    web->setLoader(ui::WebView::httpLoader());
    root->addSubview(web);
    // The member is weak because the view tree owns the web view; webView() gives null once that
    // tree is gone.
    webView_ = web;
    setView(root);
}

void WebViewController::viewDidLoad() {
    if (fixedTitle_) setTitle(*fixedTitle_);
    auto web = webView();
    if (!web) return;
    // Set before loadRequest, so that the first load already reports here.
    web->setDelegate(std::dynamic_pointer_cast<ui::WebViewDelegate>(shared_from_this()));
    web->scalesPageToFit = true;
    if (url_ && !url_->empty()) url_ = normalizedURL(*url_);
    web->loadRequest(url_.value_or(""));
}

bool WebViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) {
    // With onlyURL_ set, the match is exact, character for character: a link or redirect to
    // another address is refused.
    return !onlyURL_ || url == url_.value_or("");
}

void WebViewController::webViewDidStartLoad(ui::WebView& webView) {
    KQProgressHUD::showMessage(kLoadingText);
}

void WebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    KQProgressHUD::hideHUD();
    if (!fixedTitle_) setTitle(webView.stringByEvaluatingJavaScriptFromString("document.title"));
}

void WebViewController::didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) {
    if (error.code == ui::WebViewError::kCancelled) return;
    std::fprintf(stderr, "web page: load failed (%d)\n", error.code);
    KQProgressHUD::hideHUD();
    KQProgressHUD::showError(kLoadErrorText);
}
