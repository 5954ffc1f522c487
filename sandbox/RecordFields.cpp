/*
 * Reads numbers from JSON records whose fields may hold a number or its text, falling back to 0
 * instead of throwing on other types.
 */
#include "sandbox/RecordFields.h"

#include <charconv>

namespace sandbox::fields {

long number(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_number_integer()) return it->get<long>();
    if (it->is_string()) {
        long value = 0;
        const std::string& s = it->get_ref<const std::string&>();
        // "12abc" gives 12; text without leading digits, or too large for long, leaves value at 0.
        std::from_chars(s.data(), s.data() + s.size(), value);
        return value;
    }
    return 0;
}

double decimal(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        double value = 0;
        const std::string& s = it->get_ref<const std::string&>();
        std::from_chars(s.data(), s.data() + s.size(), value);
        return value;
    }
    return 0;
}

}  // namespace sandbox::fields
