#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <vector>

// Appending and storing that refuse a missing object instead of crashing. A missing object
// is nullptr; a JSON null is an object like any other. The receiver must be a JSON array.
namespace SafeControl {

// Appends object when there is one; returns whether it appended.
bool safeAddObject(nlohmann::json& array, const nlohmann::json* object);

// Stores object at index and returns true; with no object, stores defaultObject there when
// there is one, and returns false. An index equal to the count appends; beyond the count
// nothing is stored and the result is false.
bool safeSetObject(nlohmann::json& array, const nlohmann::json* object, size_t index,
                   const nlohmann::json* defaultObject);

template <typename T>
bool safeAddObject(std::vector<std::shared_ptr<T>>& array, std::shared_ptr<T> object) {
    if (!object) return false;
    array.push_back(std::move(object));
    return true;
}

template <typename T>
bool safeSetObject(std::vector<std::shared_ptr<T>>& array, std::shared_ptr<T> object, size_t index,
                   std::shared_ptr<T> defaultObject) {
    const bool valid = object != nullptr;
    std::shared_ptr<T> stored = valid ? std::move(object) : std::move(defaultObject);
    if (!stored || index > array.size()) return false;
    if (index == array.size()) {
        array.push_back(std::move(stored));
    } else {
        array[index] = std::move(stored);
    }
    return valid;
}

}  // namespace SafeControl
