#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

// The app's in-app browser. The caller sets the address (and optionally a fixed title) before
// pushing it; when its view loads the address gets "http://" when it has no scheme, is made a
// valid URL, and is loaded with a busy HUD. The page's own title becomes the navigation title
// unless a fixed one was given. Open to visitors.
class WebViewController : public ui::ViewController, public ui::WebViewDelegate, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "WebViewController"; }
    std::optional<std::string> pageName() const override;

    [[nodiscard]] const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    [[nodiscard]] const std::optional<std::string>& fixedTitle() const { return fixedTitle_; }
    void setFixedTitle(std::optional<std::string> fixedTitle) { fixedTitle_ = std::move(fixedTitle); }
    [[nodiscard]] bool onlyURL() const { return onlyURL_; }
    void setOnlyURL(bool onlyURL) { onlyURL_ = onlyURL; }
    [[nodiscard]] std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

    // "http://" for an address without a scheme, then every character a URL does not allow
    // escaped as UTF-8 %XX; valid escapes already present are kept, a stray "%" becomes "%25".
    // Empty stays empty.
    [[nodiscard]] static std::string normalizedURL(const std::string& url);

    void loadView() override;
    void viewDidLoad() override;

    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) override;

  private:
    std::optional<std::string> url_;
    std::optional<std::string> fixedTitle_;
    bool onlyURL_ = false;
    std::weak_ptr<ui::WebView> webView_;
};
