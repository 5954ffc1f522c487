#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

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

// An argument of a script call: a number or a text (from a JS string literal).
using ScriptArgument = std::variant<double, std::string>;

// A headless page view: it fetches a page through its loader (the app gives it one that
// speaks HTTP), keeps the body and answers "document.title" from the page's <title>. It
// shows a loaded picture fitted to its width, and a page's text as plain lines (no styles,
// no scripts, no images inside a page). Only
// http and https addresses are opened; anything else fails as an unsupported address. The
// delegate hears start, finish and failure on the main thread.
//
// There is no script engine. What a page's scripts do is stood in for by C++: a page script
// defines named page functions on the view (definePageFunction), and may start navigations
// as a page does when it sets its location (navigateFromPage). A script the app evaluates is
// one call, "name(arg, ...)", whose arguments are numbers or JS string literals; it runs the
// page function of that name and gives its answer. Page functions stay for the view's life:
// the stand-ins play scripts that every page of a site carries. Main thread only.
class WebView : public View {
  public:
    // Fetches url and calls done once, on the main thread.
    using Loader = std::function<void(const std::string& url, std::function<void(WebPage)> done)>;
    // A page function: the call's arguments in order, its answer as text ("" for none).
    using PageFunction = std::function<std::string(const std::vector<ScriptArgument>& arguments)>;

    // Pages over HTTP. An HTTP error status still brings a page to show (the server's own
    // error page); only a transport failure fails the load.
    static Loader httpLoader();

    explicit WebView(Rect frame = {});
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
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
    // "document.title" gives the loaded page's title; a call of a page function gives its
    // answer; anything else (unknown names, malformed calls) gives "".
    [[nodiscard]] std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    // Defines (or replaces) a page function; an empty function removes it.
    void definePageFunction(const std::string& name, PageFunction function);
    [[nodiscard]] bool hasPageFunction(const std::string& name) const;
    // The page sets its location: the delegate is asked as for any load, then the address
    // loads (bridge addresses the delegate refuses go no further).
    void navigateFromPage(const std::string& url);

    // text as a JS string literal in single quotes: "'", "\\", CR, LF, U+2028, U+2029 and the
    // other control characters escaped, so the literal can stand inside any script.
    [[nodiscard]] static std::string javaScriptStringLiteral(const std::string& text);
    // A call "name(arg, ...)" split into its name and arguments: numbers and JS string
    // literals ('...' or "..." with the usual escapes); nullopt for anything else.
    struct ScriptCall {
        std::string name;
        std::vector<ScriptArgument> arguments;
    };
    [[nodiscard]] static std::optional<ScriptCall> parseScriptCall(const std::string& script);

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
    std::map<std::string, PageFunction> pageFunctions_;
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
