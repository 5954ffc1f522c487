/*
 * Reads JSON values as text and measures that text in UTF-16 units, so a character outside the
 * basic plane, such as most emoji, counts 2.
 */
#include "Classes/Foundation/NSNull+Extension.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Text.h"

namespace Extension {

std::string text(const nlohmann::json& value) {
    return base::jsonValueText(value);
}

size_t length(const nlohmann::json& value) {
    if (value.is_null()) return 0;
    return base::text::utf16Length(text(value));
}

}  // namespace Extension
