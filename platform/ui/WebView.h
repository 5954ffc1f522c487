#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class WebView;

// A failed load. kCancelled: a newer load (a link, a redirect, loadRequest again) replaced
// this one before it finished.
struct WebViewError {
    static constexpr int kCancelled = -999;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotConnect = -1004;
    int code = 0;
    std::string message;
};

class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load; false refuses it without any further call.
    virtual bool shouldStartLoadWithRequest(WebView& webView, const std::string& url) { return true; }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const WebViewError& error) {}
};

// What a loader brings back for one address: the page's body, or why there is none.
struct WebPage {
    std::string body;
    std::optional<WebViewError> error;
};

// A headless page view: it fetches a page through its loader (the app gives it one that
// speaks HTTP), keeps the body and answers "document.title" from the page's <title>. It
// shows a loaded picture fitted to its width, and a page's text as plain lines (no styles,
// no scripts, no images inside a page). Only
// http and https addresses are opened; anything else fails as an unsupported address. The
// delegate hears start, finish and failure on the main thread.
class WebView : public View {
  public:
    // Fetches url and calls done once, on the main thread.
    using Loader = std::function<void(const std::string& url, std::function<void(WebPage)> done)>;

    explicit WebView(Rect frame = {});
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setLoader(Loader loader) { loader_ = std::move(loader); }

    bool scalesPageToFit = false;

    // Starts loading url, cancelling a load still running (its delegate hears kCancelled).
    void loadRequest(const std::string& url);
    void stopLoading();
    [[nodiscard]] bool isLoading() const { return loading_; }
    // The address of the last load that was allowed to start; empty before.
    [[nodiscard]] const std::string& currentURL() const { return url_; }
    // The body of the last page that finished loading.
    [[nodiscard]] const std::string& pageBody() const { return body_; }
    // "document.title" gives the loaded page's title; other scripts give "".
    [[nodiscard]] std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    // The text of the first <title> element, entities decoded and blanks collapsed.
    [[nodiscard]] static std::string titleOfPage(const std::string& html);
    [[nodiscard]] static bool isWebAddress(const std::string& url);
    // The text a reader sees in a page: no markup, scripts or styles; blocks on lines of their
    // own; entities decoded.
    [[nodiscard]] static std::string textOfPage(const std::string& html);

    void layoutSubviews() override;
    // What shows the loaded page: an image view or a label; none before a page has loaded.
    [[nodiscard]] std::shared_ptr<View> pageView() const { return pageView_; }

  private:
    void fail(const WebViewError& error);
    void showPage();
    std::weak_ptr<WebViewDelegate> delegate_;
    Loader loader_;
    std::string url_;
    std::string body_;
    std::shared_ptr<View> pageView_;
    bool loading_ = false;
    // Tells a loader's answer whether it still belongs to the current load.
    unsigned long generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
