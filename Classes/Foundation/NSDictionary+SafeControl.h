#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace SafeControl {

// The value under key, or nullptr when the key is missing, its value is a JSON null, or
// dictionary is no object. The pointer lives as long as the dictionary is left unchanged.
[[nodiscard]] const nlohmann::json* safeObjectForKey(const nlohmann::json& dictionary,
                                                     const std::string& key);

}  // namespace SafeControl
