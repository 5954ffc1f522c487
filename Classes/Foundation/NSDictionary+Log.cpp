/*
 * Turns JSON into readable text by mutual recursion: describe writes single values and passes
 * containers to describeContainer, which calls describe for each child. Templates let one
 * implementation serve both key-sorted and ordered JSON.
 */
#include "Classes/Foundation/NSDictionary+Log.h"

#include <nlohmann/json.hpp>

#include <type_traits>

#include "platform/base/Json.h"

namespace Log {
namespace {

template <typename Json>
std::string describe(const Json& value);

template <typename Json>
std::string describeContainer(const Json& value) {
    std::string text;
    if (value.is_object()) {
        text = "{\n";
        for (auto it = value.begin(); it != value.end(); ++it) {
            text += "\t" + it.key() + " = " + describe(it.value()) + ",\n";
        }
        text += "}";
    } else {
        text = "[\n";
        for (const auto& element : value) text += "\t" + describe(element) + ",\n";
        text += "]";
    }
    // Each entry ends with a comma, so the last comma found is the one after the final entry: in
    // [1, 2] the one after 2. An empty container has none to drop.
    if (const auto comma = text.rfind(','); comma != std::string::npos) text.erase(comma, 1);
    return text;
}

template <typename Json>
std::string describe(const Json& value) {
    if (value.is_object() || value.is_array()) return describeContainer(value);
    if (value.is_null()) return "<null>";
    if (value.is_string()) return value.template get_ref<const std::string&>();
    if constexpr (std::is_same_v<Json, nlohmann::json>) {
        return base::jsonValueText(value);
    } else {
        // The converter is given plain JSON, so the value is converted first. Containers have
        // returned above, so no key order is lost.
        return base::jsonValueText(nlohmann::json(value));
    }
}

}  // namespace

std::string descriptionWithLocale(const nlohmann::json& value) {
    return describe(value);
}

std::string descriptionWithLocale(const nlohmann::ordered_json& value) {
    return describe(value);
}

}  // namespace Log
