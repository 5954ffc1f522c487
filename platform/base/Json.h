#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// JSON as the app reads it: strings, integers, doubles, booleans and null stay apart, and
// a null reads as empty text everywhere.
namespace base {

// Arrays and objects nested deeper than this make a text unreadable. Copying, comparing and
// writing a value recurse once per level, so a deeper value from outside would overflow the
// stack; nothing the app reads nests more than a few levels.
inline constexpr int kMaxJsonDepth = 256;

// An object or an array at the top (any value with allowFragments); nullopt for anything
// that is not JSON or nests deeper than kMaxJsonDepth. Never throws.
std::optional<nlohmann::json> parseJson(std::string_view text, bool allowFragments = false);
// Compact text. Invalid UTF-8 inside strings is replaced, never thrown on.
std::string toJsonText(const nlohmann::json& value);
// The value under key as text (see jsonValueText); "" when value is no object or the key
// is missing.
std::string jsonText(const nlohmann::json& value, const std::string& key);

// The phone's conversions of one value:
// text: strings as they are, integers without ".0", doubles as the shortest text that
// reads back the same, booleans "1"/"0", null "", arrays and objects as compact JSON.
std::string jsonValueText(const nlohmann::json& value);
// integer: numbers truncated and clamped, booleans 1/0, texts read as the phone reads
// them (leading blanks, sign, digits; no number gives 0); nullopt for null and containers.
std::optional<int64_t> jsonInteger(const nlohmann::json& value);
// double: numbers, booleans 1/0, texts read as decimals (no number gives 0).
std::optional<double> jsonDouble(const nlohmann::json& value);
// boolean: booleans, numbers other than 0, texts that start (after blanks, a sign and
// zeros) with Y, y, T, t or a digit 1-9 ("true", "1", "YES", "True").
std::optional<bool> jsonBool(const nlohmann::json& value);
// The text rule of jsonBool on its own.
bool textBoolValue(std::string_view text);

}  // namespace base
