/*
 * Tests type and range before indexing, since a const JSON array does not check the index itself.
 */
#include "Classes/Foundation/NSArray+SafeControl.h"

#include <nlohmann/json.hpp>

namespace SafeControl {

const nlohmann::json* safeObjectAtIndex(const nlohmann::json& array, size_t index) {
    if (!array.is_array() || index >= array.size()) return nullptr;
    return &array[index];
}

}  // namespace SafeControl
