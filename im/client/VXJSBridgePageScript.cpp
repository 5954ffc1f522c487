/*
 * Plays the page's side of a bridge between a web view and native code. A Request gathers named
 * values as JSON text; sendBridgeObject files that text and a callback under a new id, then
 * announces the id by a navigation. The JSON is fetched by id through one page function, and the
 * result comes back through the other, which queues the callback on the main queue. evaluateIn
 * connects the script to its view and defines both functions.
 */
#include "im/client/VXJSBridgePageScript.h"

#include <cmath>
#include <cstdio>

#include "im/client/VXJSBridgeWebView.h"
#include "im/client/VXUtilities.h"
#include "platform/base/Queue.h"

VXJSBridgePageScript::Value VXJSBridgePageScript::Value::string(std::string text) {
    return {"string", std::move(text), {}};
}

VXJSBridgePageScript::Value VXJSBridgePageScript::Value::number(double number) {
    // As a script writes a number: integers without a fraction.
    char buffer[64];
    // Below 1e21 "%.0f" needs at most 21 digits and a sign, well within the buffer: 2.0 gives "2".
    // Other values get 17 significant digits, enough to read a double back unchanged, so 2.5 gives
    // "2.5".
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21)
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
    else
        std::snprintf(buffer, sizeof buffer, "%.17g", number);
    return {"number", buffer, {}};
}

VXJSBridgePageScript::Value VXJSBridgePageScript::Value::boolean(bool value) {
    return {"boolean", value ? "true" : "false", {}};
}

VXJSBridgePageScript::Value VXJSBridgePageScript::Value::image(const std::string& pngBytes) {
    return {"image", VXUtilities::base64EncodedStringFrom(pngBytes), {}};
}

VXJSBridgePageScript::Value VXJSBridgePageScript::Value::array(std::vector<Value> elements) {
    return {"array", {}, std::move(elements)};
}

std::string VXJSBridgePageScript::entry(const Value& value) {
    // Scalars of each type travel as quoted text with the type beside it: number(5) gives
    // {"value": "5", "type": "number"}.
    if (value.type != "array") return "{\"value\": \"" + value.text + "\", \"type\": \"" + value.type + "\"}";
    std::string object;
    // An array becomes an object keyed by position, "obj0", "obj1" and so on, and the recursion
    // lets arrays nest.
    for (size_t i = 0; i < value.elements.size(); ++i) {
        if (!object.empty()) object += ",";
        object += "\"obj" + std::to_string(i) + "\": " + entry(value.elements[i]);
    }
    return "{\"value\": {" + object + "}, \"type\": \"array\"}";
}

void VXJSBridgePageScript::Request::addObject(const std::string& id, const Value& value) {
    // objectJson is a list of members without outer braces; getJsonStringForObjectWithId adds them
    // when the text is fetched.
    if (!objectJson.empty()) objectJson += ",";
    objectJson += "\"" + id + "\": " + entry(value);
}

std::shared_ptr<VXJSBridgePageScript> VXJSBridgePageScript::evaluateIn(const std::shared_ptr<ui::WebView>& view) {
    auto script = std::make_shared<VXJSBridgePageScript>();
    script->view_ = view;
    if (!view) return script;
    // The page functions hold the script weakly, so the caller must keep the returned pointer;
    // once it is gone they just return "".
    std::weak_ptr<VXJSBridgePageScript> weak = script;
    auto integer = [](const ui::ScriptArgument& argument) {
        // Ids may arrive as numbers or as text: 3 and "3" both give 3.
        return std::holds_alternative<double>(argument) ? int(std::get<double>(argument))
                                                        : std::atoi(std::get<std::string>(argument).c_str());
    };
    view->definePageFunction("VXJSBridge_getJsonStringForObjectWithId",
                             [weak, integer](const std::vector<ui::ScriptArgument>& arguments) -> std::string {
                                 auto self = weak.lock();
                                 if (!self || arguments.empty()) return "";
                                 return self->getJsonStringForObjectWithId(integer(arguments[0]));
                             });
    view->definePageFunction(
        "VXJSBridge_retResultForObjectWithId",
        [weak, integer](const std::vector<ui::ScriptArgument>& arguments) -> std::string {
            auto self = weak.lock();
            if (!self || arguments.size() < 3) return "";
            // A third argument that is not a string is treated as an empty result.
            const auto* result = std::get_if<std::string>(&arguments[2]);
            self->retResultForObjectWithId(integer(arguments[0]), integer(arguments[1]), result ? *result : "");
            return "";
        });
    return script;
}

int VXJSBridgePageScript::sendBridgeObject(const Request& request, Callback callback) {
    const int id = objCount_;
    // Text and callback are stored, and the counter advanced, before the navigation, because its
    // receiver may ask for this id at once. If the view is gone, the entries stay but nothing is
    // announced.
    objArray_[id] = request.objectJson;
    callbacks_[id] = std::move(callback);
    ++objCount_;
    if (auto view = view_.lock()) view->navigateFromPage(VXJSBridgeWebView::kNotificationPrefix + std::to_string(id));
    return id;
}

std::string VXJSBridgePageScript::getJsonStringForObjectWithId(int id) {
    std::string stored;
    if (auto found = objArray_.find(id); found != objArray_.end()) {
        // The text is handed out once: a second fetch, like an unknown id, gives "{}". The clear()
        // is needed because a moved-from string has no guaranteed content.
        stored = std::move(found->second);
        found->second.clear();
    }
    return "{" + stored + "}";
}

void VXJSBridgePageScript::retResultForObjectWithId(int id, int doDelete, const std::string& resultJson) {
    auto found = callbacks_.find(id);
    if (found == callbacks_.end()) return;
    // Copied before the erase, which destroys the stored callback. With doDelete other than 1 the
    // entry stays, so the same id can deliver further results.
    Callback callback = found->second;
    if (doDelete == 1) {
        callbacks_.erase(found);
        objArray_.erase(id);
    }
    if (!callback) return;
    // A zero-delay timer: the callback runs on a later turn of the main loop.
    base::mainQueue().async([callback, resultJson] { callback(resultJson); });
}
