#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace SafeControl {

// The element at index, or nullptr when index is not below the count (or array is no
// array). The pointer lives as long as the array is left unchanged.
[[nodiscard]] const nlohmann::json* safeObjectAtIndex(const nlohmann::json& array, size_t index);

template <typename T>
[[nodiscard]] const T* safeObjectAtIndex(const std::vector<T>& array, size_t index) {
    return index < array.size() ? &array[index] : nullptr;
}

template <typename T>
[[nodiscard]] std::shared_ptr<T> safeObjectAtIndex(const std::vector<std::shared_ptr<T>>& array,
                                                   size_t index) {
    return index < array.size() ? array[index] : nullptr;
}

}  // namespace SafeControl
