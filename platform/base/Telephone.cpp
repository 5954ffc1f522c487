/*
 * Reduces a number text to the characters a dialler takes and puts "tel:" before them.
 */
#include "platform/base/Telephone.h"

namespace base::telephone {

std::optional<std::string> dialledPart(std::string_view number) {
    std::string kept;
    bool hasDigit = false;
    // Other characters are dropped without ending the scan: "(030) 12x" gives "030 12".
    for (const char c : number) {
        if (c >= '0' && c <= '9') {
            kept += c;
            hasDigit = true;
        } else if (c == '+' || c == '-' || c == ' ') {
            kept += c;
        }
    }
    // Signs and blanks alone are no number.
    if (!hasDigit) return std::nullopt;
    return kept;
}

std::optional<std::string> url(std::string_view number) {
    const auto kept = dialledPart(number);
    if (!kept) return std::nullopt;
    return "tel:" + *kept;
}

}  // namespace base::telephone
