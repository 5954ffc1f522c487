#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

// A JSON null where the app expects text behaves as the empty text.
namespace Extension {

// The value as text: strings as they are, null "", numbers and booleans as the phone
// writes them, containers as compact JSON.
[[nodiscard]] std::string text(const nlohmann::json& value);
// The UTF-16 length of text(value); 0 for a JSON null.
[[nodiscard]] size_t length(const nlohmann::json& value);

}  // namespace Extension
