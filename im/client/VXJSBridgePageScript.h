#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {
class WebView;
}

// The page side of the public-service script bridge, the script the web page screen
// evaluates in its view, stood in for by C++ (there is no script engine). A page builds a
// request with addObject, and sendBridgeObject stores it under the next operation id and
// sets the page's location to the bridge address; the view then fetches the request with
// VXJSBridge_getJsonStringForObjectWithId and answers with VXJSBridge_retResultForObjectWithId,
// whose result reaches the request's callback from a zero-delay timer. The request text is
// written as the page script writes it: every value between double quotes, unescaped, the
// "type" entry telling the app how to read it. Main thread only.
class VXJSBridgePageScript : public std::enable_shared_from_this<VXJSBridgePageScript> {
  public:
    // A value as the page script sees it.
    struct Value {
        std::string type;  // "string", "number", "boolean", "image" or "array"
        std::string text;  // as written between the quotes
        std::vector<Value> elements;  // an array's values
        static Value string(std::string text);
        static Value number(double number);
        static Value boolean(bool value);
        // An IMG element: its picture exported as PNG, Base64 without the data-URL header.
        static Value image(const std::string& pngBytes);
        static Value array(std::vector<Value> elements);
    };

    // A request object: entries appended comma-separated to objectJson.
    struct Request {
        std::string objectJson;
        void addObject(const std::string& id, const Value& value);
    };
    // The answer as JSON text.
    using Callback = std::function<void(const std::string& resultJson)>;

    // Evaluates the script in view: defines its two page functions there.
    static std::shared_ptr<VXJSBridgePageScript> evaluateIn(const std::shared_ptr<ui::WebView>& view);

    // Stores the request under the next operation id (returned) and navigates the page to
    // the bridge address of that id.
    int sendBridgeObject(const Request& request, Callback callback);

    // The requests whose callbacks are still kept (sent and not answered with doDelete 1).
    [[nodiscard]] size_t pendingCount() const { return callbacks_.size(); }

  private:
    static std::string entry(const Value& value);
    std::string getJsonStringForObjectWithId(int id);
    void retResultForObjectWithId(int id, int doDelete, const std::string& resultJson);

    std::weak_ptr<ui::WebView> view_;
    int objCount_ = 0;
    std::map<int, std::string> objArray_;
    std::map<int, Callback> callbacks_;
};
