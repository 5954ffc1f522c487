#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Reading the demo data's JSON records, where a field may be missing or of another type.
namespace sandbox::fields {

// The field's text; empty when it is missing or not a string.
inline std::string text(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The same, with a whole number written out as text.
inline std::string textOrNumber(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it != record.end() && it->is_number_integer()) return std::to_string(it->get<long long>());
    return text(record, key);
}

// The field's whole number, written as a number or as text (its leading digits); 0 when it is
// missing or neither.
long number(const nlohmann::json& record, const char* key);

// The field's number, a fraction too, written as a number or as text; 0 when it is missing or
// neither.
double decimal(const nlohmann::json& record, const char* key);

}  // namespace sandbox::fields
