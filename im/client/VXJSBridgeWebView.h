#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/WebView.h"

namespace ui {
class Image;
}

// A value the page hands over through the script bridge, translated from its typed JSON.
struct VXJSBridgeValue {
    using List = std::vector<VXJSBridgeValue>;
    std::variant<std::string, double, bool, std::shared_ptr<const ui::Image>, List> value;
};
using VXJSBridgeDictionary = std::map<std::string, VXJSBridgeValue>;

class VXJSBridgeWebView;

// The bridge view's delegate: the web view delegate's questions, and the page's calls.
class VXJSBridgeWebViewDelegate : public ui::WebViewDelegate {
  public:
    // One call of the page: its translated arguments and the id to answer it with. Main thread.
    virtual void webViewDidReceiveJSNotificationWithDictionary(VXJSBridgeWebView& webView,
                                                               const VXJSBridgeDictionary& dictionary,
                                                               const std::string& notificationId) = 0;
};

// The web view that carries the public-service script bridge. The page announces a call by
// navigating to "vxjsbridge://PUBLIC_SERVICE?operationId=<id>"; the view fetches the call's
// arguments with the page function VXJSBridge_getJsonStringForObjectWithId, translates
// them (arguments that are not JSON or nest deeper than base::kMaxJsonDepth count as
// none) and hands them to its bridge delegate, and refuses that navigation. Answers go back
// through VXJSBridge_retResultForObjectWithId. The view is its own web view delegate: make
// it with make(). Interception runs on the main thread; answers may be sent from any thread
// and are evaluated on the main queue in the order sent.
class VXJSBridgeWebView : public ui::WebView, public ui::WebViewDelegate {
  public:
    static constexpr const char* kNotificationPrefix = "vxjsbridge://PUBLIC_SERVICE?operationId=";

    static std::shared_ptr<VXJSBridgeWebView> make(ui::Rect frame = {});
    explicit VXJSBridgeWebView(ui::Rect frame = {});
    std::string className() const override { return "VXJSBridgeWebView"; }

    // Keeps delegate as the bridge delegate when it is one; anything else is ignored (the
    // view stays its own web view delegate).
    void setDelegate(std::weak_ptr<ui::WebViewDelegate> delegate) override;
    [[nodiscard]] std::shared_ptr<VXJSBridgeWebViewDelegate> bridgeDelegate() const { return bridgeDelegate_.lock(); }

    // The text after the first "=" of a bridge address; nullopt for any other address.
    [[nodiscard]] static std::optional<std::string> getJSNotificationId(const std::string& url);
    // Every entry with a native value; a text that is not a JSON object gives an empty map.
    [[nodiscard]] static VXJSBridgeDictionary translateDictionary(const nlohmann::json& object);
    // A typed value as a native one; nullopt for an unknown type, a malformed value and arrays
    // nested deeper than base::kMaxJsonDepth. An "image" is decoded on the calling (main)
    // thread within the full screen's cap (ui::ImageBox::fullScreen()), its size in points kept,
    // and within the decoder's bounds of work.
    [[nodiscard]] static std::optional<VXJSBridgeValue> translateObject(const nlohmann::json& typedValue,
                                                                        int depth = 0);
    // The bridge's Base64: the library's one decoder (white space and "=" skipped, a lone
    // leftover character or a foreign one refused).
    [[nodiscard]] static std::optional<std::string> dataWithBase64EncodedString(const std::string& string);

    // Answers the call callbackId: an empty map as '', else its compact JSON as a JS string
    // literal. The log shows the callback id only. A callback id that is not all digits is
    // refused (nothing evaluated). With deliverIf, it is asked on the main queue right before
    // the answer goes to the page, and false drops the answer (the page it was for is gone).
    void sendResultEventWithCallbackId(const std::string& callbackId,
                                       const nlohmann::ordered_json& resultDict, bool doDelete,
                                       std::function<bool()> deliverIf = {});

    // ui::WebViewDelegate, as the view's own delegate.
    bool shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) override;

    [[nodiscard]] static bool isOperationId(const std::string& id);

  private:
    std::weak_ptr<VXJSBridgeWebViewDelegate> bridgeDelegate_;
};
