/*
 * Copies JSON objects into an array once the object and its place have been checked.
 */
#include "Classes/Foundation/NSMutableArray+SafeControl.h"

#include <nlohmann/json.hpp>

namespace SafeControl {

bool safeAddObject(nlohmann::json& array, const nlohmann::json* object) {
    if (!object || !array.is_array()) return false;
    array.push_back(*object);
    return true;
}

bool safeSetObject(nlohmann::json& array, const nlohmann::json* object, size_t index,
                   const nlohmann::json* defaultObject) {
    const nlohmann::json* stored = object ? object : defaultObject;
    // Comes before any write, so a refused call leaves the array unchanged.
    if (!stored || !array.is_array() || index > array.size()) return false;
    if (index == array.size()) {
        array.push_back(*stored);
    } else {
        array[index] = *stored;
    }
    // Reports on the caller's own object: storing the default still gives false.
    return object != nullptr;
}

}  // namespace SafeControl
