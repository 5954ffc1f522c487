/*
 * Looks a key up with find, so a missing key neither throws nor adds an entry, and the value is
 * not copied.
 */
#include "Classes/Foundation/NSDictionary+SafeControl.h"

#include <nlohmann/json.hpp>

namespace SafeControl {

const nlohmann::json* safeObjectForKey(const nlohmann::json& dictionary, const std::string& key) {
    if (!dictionary.is_object()) return nullptr;
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace SafeControl
