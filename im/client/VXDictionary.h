#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The typed reader every content decoder uses on a parsed body. It only looks at the JSON
// object it wraps (no copy): the object must outlive the reader.
//
// Texts are texts only: a number or a null under a text key reads as absent. Numbers read
// through numberObjectForKey-style accessors are JSON numbers (booleans count as numbers,
// as they are on the phone); the "...ValueForKey" accessors are the numeric conversion the
// decoders use where a body may carry digits as text ("12" reads as 12). Numbers that do not
// fit the asked width clamp.
class VXDictionary {
  public:
    // A reader when value is a JSON object, otherwise nullopt.
    static std::optional<VXDictionary> initWithDictionary(const nlohmann::json& value);

    [[nodiscard]] const nlohmann::json& dictionary() const { return *dictionary_; }

    // The value when it is a string; an object is given as its compact JSON text (text that
    // is not UTF-8 replaced); anything else (number, array, null, absent) gives nullopt.
    [[nodiscard]] std::optional<std::string> stringObjectForKey(const std::string& key) const;

    // The value unchanged; nullptr when the key is absent.
    [[nodiscard]] const nlohmann::json* objectForKey(const std::string& key) const;
    // The value when it is a JSON number or boolean; nullptr otherwise.
    [[nodiscard]] const nlohmann::json* numberObjectForKey(const std::string& key) const;

    // A JSON number or boolean under key (truncated toward zero, clamped), else nullopt.
    [[nodiscard]] std::optional<int64_t> int64ForKey(const std::string& key) const;
    [[nodiscard]] std::optional<int32_t> int32ForKey(const std::string& key) const;
    [[nodiscard]] std::optional<double> doubleForKey(const std::string& key) const;

    // Numeric conversion: numbers and booleans as above, texts read the phone's way
    // (leading blanks, sign, digits; no digits give 0); any other value or absence gives 0.
    [[nodiscard]] int64_t integerValueForKey(const std::string& key) const;
    [[nodiscard]] int32_t intValueForKey(const std::string& key) const;
    [[nodiscard]] double doubleValueForKey(const std::string& key) const;
    // True only for a boolean true or a non-zero number.
    [[nodiscard]] bool numberIsTrueForKey(const std::string& key) const;
    // The phone's boolean value: a true boolean, a non-zero number, or a text that reads as
    // true ("1", "true", "YES", ...); anything else or absence gives false.
    [[nodiscard]] bool boolValueForKey(const std::string& key) const;

    // Clamps a 64-bit value into 32 bits.
    static int32_t clampToInt32(int64_t value);

  private:
    explicit VXDictionary(const nlohmann::json& dictionary) : dictionary_(&dictionary) {}
    const nlohmann::json* dictionary_;
};
