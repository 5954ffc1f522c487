/*
 * Reads typed values out of a borrowed JSON object, with lookups all going through objectForKey.
 * Two families sit on top of it: the strict readers take only numbers and booleans and give
 * nullopt otherwise, while the "ValueForKey" readers also convert texts and fall back to 0 or
 * false. For a text "12", int64ForKey gives nullopt and integerValueForKey gives 12.
 */
#include "im/client/VXDictionary.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

std::optional<VXDictionary> VXDictionary::initWithDictionary(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    // Only the address is kept, so passing a temporary would leave the reader dangling once the
    // statement ends.
    return VXDictionary(value);
}

const nlohmann::json* VXDictionary::objectForKey(const std::string& key) const {
    auto it = dictionary_->find(key);
    // A key holding JSON null is present, so it yields a pointer to a null value, not nullptr.
    return it == dictionary_->end() ? nullptr : &*it;
}

std::optional<std::string> VXDictionary::stringObjectForKey(const std::string& key) const {
    const nlohmann::json* value = objectForKey(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_object()) return base::toJsonText(*value);
    return std::nullopt;
}

const nlohmann::json* VXDictionary::numberObjectForKey(const std::string& key) const {
    const nlohmann::json* value = objectForKey(key);
    // The library's is_number() is false for booleans, hence the separate test.
    if (!value || !(value->is_number() || value->is_boolean())) return nullptr;
    return value;
}

std::optional<int64_t> VXDictionary::int64ForKey(const std::string& key) const {
    const nlohmann::json* value = numberObjectForKey(key);
    if (!value) return std::nullopt;
    return base::jsonInteger(*value);
}

std::optional<int32_t> VXDictionary::int32ForKey(const std::string& key) const {
    auto value = int64ForKey(key);
    if (!value) return std::nullopt;
    return clampToInt32(*value);
}

std::optional<double> VXDictionary::doubleForKey(const std::string& key) const {
    const nlohmann::json* value = numberObjectForKey(key);
    if (!value) return std::nullopt;
    return base::jsonDouble(*value);
}

int64_t VXDictionary::integerValueForKey(const std::string& key) const {
    const nlohmann::json* value = objectForKey(key);
    // Null, arrays and objects are turned away here, so only convertible kinds reach jsonInteger.
    if (!value || !(value->is_number() || value->is_boolean() || value->is_string())) return 0;
    return base::jsonInteger(*value).value_or(0);
}

int32_t VXDictionary::intValueForKey(const std::string& key) const {
    // Converted at 64 bits first and clamped after, so a large value saturates instead of
    // wrapping.
    return clampToInt32(integerValueForKey(key));
}

double VXDictionary::doubleValueForKey(const std::string& key) const {
    const nlohmann::json* value = objectForKey(key);
    if (!value || !(value->is_number() || value->is_boolean() || value->is_string())) return 0;
    return base::jsonDouble(*value).value_or(0);
}

bool VXDictionary::numberIsTrueForKey(const std::string& key) const {
    // Texts are filtered out before the conversion, so "1" is false here but true in
    // boolValueForKey.
    const nlohmann::json* value = numberObjectForKey(key);
    if (!value) return false;
    return base::jsonBool(*value).value_or(false);
}

bool VXDictionary::boolValueForKey(const std::string& key) const {
    const nlohmann::json* value = objectForKey(key);
    return value && base::jsonBool(*value).value_or(false);
}

int32_t VXDictionary::clampToInt32(int64_t value) {
    // For example, 3000000000 gives 2147483647 and -3000000000 gives -2147483648; the cast below
    // then sees only values that fit.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
