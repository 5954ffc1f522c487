/*
 * Turns a page's navigation to a bridge address into a native call and carries the answer back
 * into the page. shouldStartLoadWithRequest takes the id from the address, evaluates a page
 * function to fetch the arguments, translates their typed JSON and hands the result to the bridge
 * delegate. The answer goes the other way: sendResultEventWithCallbackId builds the script text on
 * the caller's thread and leaves its evaluation to the main queue. The operation id is what ties
 * the two directions together, and as it is pasted into script text both ways, isOperationId has
 * to accept it first.
 */
#include "im/client/VXJSBridgeWebView.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "im/client/VXUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Queue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {

constexpr const char* kGetArguments = "VXJSBridge_getJsonStringForObjectWithId";
constexpr const char* kReturnResult = "VXJSBridge_retResultForObjectWithId";

// Null, arrays and objects give nullopt, which makes translateObject drop the value. A text is
// read as far as it makes a number: "12px" gives 12.
std::optional<double> numberOf(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // As the phone reads a decimal number: what does not start with one reads as 0.
    return end == text.c_str() ? 0.0 : number;
}

}  // namespace

std::shared_ptr<VXJSBridgeWebView> VXJSBridgeWebView::make(ui::Rect frame) {
    auto view = std::make_shared<VXJSBridgeWebView>(frame);
    // The qualified call bypasses this class's own setDelegate, which would ignore the view
    // because it is no VXJSBridgeWebViewDelegate. It has to happen here and not in the
    // constructor, where no shared_ptr owns the view yet.
    view->ui::WebView::setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(view));
    return view;
}

VXJSBridgeWebView::VXJSBridgeWebView(ui::Rect frame) : ui::WebView(frame) {}

void VXJSBridgeWebView::setDelegate(std::weak_ptr<ui::WebViewDelegate> delegate) {
    // A null or expired pointer also fails the cast, so passing one does not clear a delegate set
    // earlier.
    auto bridge = std::dynamic_pointer_cast<VXJSBridgeWebViewDelegate>(delegate.lock());
    if (bridge) bridgeDelegate_ = bridge;
}

std::optional<std::string> VXJSBridgeWebView::getJSNotificationId(const std::string& url) {
    if (url.rfind(kNotificationPrefix, 0) != 0) return std::nullopt;
    // The prefix itself ends in the first "=", so all that follows is the id: "operationId=7"
    // gives "7", while "operationId=7&x=1" gives "7&x=1", which isOperationId then refuses.
    return url.substr(url.find('=') + 1);
}

bool VXJSBridgeWebView::isOperationId(const std::string& id) {
    // Eighteen digits stay below the signed 64-bit maximum of about 9.2e18. With digits alone let
    // through, the id can only form a number where it is pasted into a script call.
    if (id.empty() || id.size() > 18) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> VXJSBridgeWebView::dataWithBase64EncodedString(const std::string& string) {
    return VXUtilities::dataWithBase64EncodedString(string);
}

std::optional<VXJSBridgeValue> VXJSBridgeWebView::translateObject(const nlohmann::json& typedValue,
                                                                  int depth) {
    // Each array is a level of the call stack: a page may nest them without end.
    if (!typedValue.is_object() || depth > base::kMaxJsonDepth) return std::nullopt;
    const auto type = typedValue.find("type");
    const auto value = typedValue.find("value");
    // A missing or null "type" is read as a string. A type that is not a text becomes the empty
    // kind, which matches no branch below and ends in nullopt.
    const std::string kind = type == typedValue.end() || type->is_null() ? "string"
                             : type->is_string()                          ? type->get<std::string>()
                                                                          : std::string();
    // Stands in for a missing "value", so that absent and null are treated alike: a string becomes
    // empty, and the other kinds are refused. It must outlive the reference bound to it.
    const nlohmann::json none;
    const nlohmann::json& given = value == typedValue.end() ? none : *value;
    if (kind == "string") {
        if (given.is_string()) return VXJSBridgeValue{given.get<std::string>()};
        if (given.is_null()) return VXJSBridgeValue{std::string()};
        // A value of another JSON type keeps its JSON text, so the number 5 becomes "5".
        return VXJSBridgeValue{given.dump()};
    }
    if (kind == "number") {
        auto number = numberOf(given);
        if (!number) return std::nullopt;
        return VXJSBridgeValue{*number};
    }
    if (kind == "boolean") {
        // Texts are handled before numberOf, which would read "true" as 0 and so as false.
        if (given.is_string()) {
            // As the phone reads a text's boolValue: after blanks, "t"/"y" (any case) or a
            // non-zero digit is true.
            const std::string text = given.get<std::string>();
            const size_t first = text.find_first_not_of(" \t");
            const char c = first == std::string::npos ? '\0' : text[first];
            return VXJSBridgeValue{c == 't' || c == 'T' || c == 'y' || c == 'Y' || (c >= '1' && c <= '9')};
        }
        auto number = numberOf(given);
        if (!number) return std::nullopt;
        return VXJSBridgeValue{*number != 0};
    }
    if (kind == "image") {
        if (!given.is_string()) return std::nullopt;
        auto bytes = dataWithBase64EncodedString(given.get<std::string>());
        if (!bytes) return std::nullopt;
        // A few bytes of a page can claim a picture of 160 MB: it is decoded for the full screen,
        // the most any picture of the app shows at, keeping its size in points.
        auto image = ui::Image::withDataScaledWithin(*bytes, ui::ImageBox::fullScreenPixels());
        if (!image) return std::nullopt;
        return VXJSBridgeValue{std::shared_ptr<const ui::Image>(image)};
    }
    if (kind == "array") {
        // The page sends an array as an object with the keys "obj0", "obj1" and so on, not as a
        // JSON array.
        if (!given.is_object()) return std::nullopt;
        VXJSBridgeValue::List list;
        // Counting up keeps the page's order; iterating over the object would follow its sorted
        // keys and put "obj10" before "obj2". An element that is absent or does not translate is
        // left out and later ones move up, so positions in the list can differ from the page's.
        for (size_t i = 0; i < given.size(); ++i) {
            const auto element = given.find("obj" + std::to_string(i));
            if (element == given.end()) continue;
            if (auto translated = translateObject(*element, depth + 1))
                list.push_back(std::move(*translated));
        }
        return VXJSBridgeValue{std::move(list)};
    }
    return std::nullopt;
}

VXJSBridgeDictionary VXJSBridgeWebView::translateDictionary(const nlohmann::json& object) {
    VXJSBridgeDictionary dictionary;
    if (!object.is_object()) return dictionary;
    // An entry that does not translate is dropped alone, and the remaining ones still reach the
    // delegate.
    for (const auto& [key, typedValue] : object.items())
        if (auto value = translateObject(typedValue)) dictionary.emplace(key, std::move(*value));
    return dictionary;
}

void VXJSBridgeWebView::sendResultEventWithCallbackId(const std::string& callbackId,
                                                      const nlohmann::ordered_json& resultDict, bool doDelete,
                                                      std::function<bool()> deliverIf) {
    if (!isOperationId(callbackId)) {
        std::fprintf(stderr, "VXJSBridge: refused an answer to a malformed callback id\n");
        return;
    }
    // The replace handler swaps invalid UTF-8 for the replacement character, where the default one
    // would throw. The ordered map keeps the keys as the caller inserted them.
    const std::string result =
        resultDict.empty() ? "''"
                           : ui::WebView::javaScriptStringLiteral(
                                 resultDict.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // For id 7, doDelete true and an empty map the script is
    // VXJSBridge_retResultForObjectWithId(7,1,'').
    const std::string script =
        std::string(kReturnResult) + "(" + callbackId + "," + (doDelete ? "1" : "0") + "," + result + ")";
    // The result may carry a token: only the call's id is logged.
    std::fprintf(stderr, "%s(%s,%d,...)\n", kReturnResult, callbackId.c_str(), doDelete ? 1 : 0);
    // The inherited function yields a pointer to ui::View, hence the cast in the block. Being
    // weak, it lets the view go while answers are queued, and those are then dropped.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, script, deliverIf = std::move(deliverIf)] {
        auto self = std::static_pointer_cast<VXJSBridgeWebView>(weakSelf.lock());
        if (!self) return;
        // Asked here and not at the time of the call, because the page may change while the block
        // waits in the queue.
        if (deliverIf && !deliverIf()) {
            std::fprintf(stderr, "VXJSBridge: dropped an answer whose page is gone\n");
            return;
        }
        (void)self->stringByEvaluatingJavaScriptFromString(script);
    });
}

bool VXJSBridgeWebView::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url) {
    auto id = getJSNotificationId(url);
    // An address without the bridge prefix is left to the bridge delegate to judge, and loads when
    // there is none.
    if (!id) {
        auto delegate = bridgeDelegate();
        return delegate ? delegate->shouldStartLoadWithRequest(webView, url) : true;
    }
    if (!isOperationId(*id)) {
        std::fprintf(stderr, "VXJSBridge: refused a call with a malformed operation id\n");
        return false;
    }
    const std::string text = stringByEvaluatingJavaScriptFromString(std::string(kGetArguments) + "(" + *id + ")");
    // Arguments that are not JSON, or nest deeper than any page needs, are read as none.
    const auto json = base::parseJson(text);
    if (!json)
        std::fprintf(stderr, "VXJSBridge: call arguments are not JSON or nest deeper than %d levels\n",
                     base::kMaxJsonDepth);
    // Unreadable arguments still produce a call with an empty dictionary, so the delegate gets the
    // id and can answer it.
    const VXJSBridgeDictionary dictionary = json ? translateDictionary(*json) : VXJSBridgeDictionary();
    if (auto delegate = bridgeDelegate())
        delegate->webViewDidReceiveJSNotificationWithDictionary(*this, dictionary, *id);
    // A bridge address names a call and no document, so the navigation is refused whether or not a
    // delegate took it.
    return false;
}

// The view fills its own delegate slot, so this and the next two methods pass load events on to
// the bridge delegate.
void VXJSBridgeWebView::webViewDidStartLoad(ui::WebView& webView) {
    if (auto delegate = bridgeDelegate()) delegate->webViewDidStartLoad(webView);
}

void VXJSBridgeWebView::webViewDidFinishLoad(ui::WebView& webView) {
    if (auto delegate = bridgeDelegate()) delegate->webViewDidFinishLoad(webView);
}

void VXJSBridgeWebView::didFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) {
    if (auto delegate = bridgeDelegate()) delegate->didFailLoadWithError(webView, error);
}
