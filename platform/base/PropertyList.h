#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// An XML or binary property list as JSON: dictionaries become objects, arrays arrays,
// strings, integers, reals and booleans themselves, dates seconds since 1970, data a
// Base64 string. nullopt when the file is missing or no property list.
std::optional<nlohmann::json> readPropertyList(const std::string& path);
std::optional<nlohmann::json> propertyListFromData(std::string_view data);

}  // namespace base
