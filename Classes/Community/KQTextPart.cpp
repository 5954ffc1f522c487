/*
 * Cuts a mention from its two ends: the name stops at the first "(", while the id is read back
 * from the closing ")".
 */
#include "Classes/Community/KQTextPart.h"

std::string KQTextPart::mentionName(std::string_view mention) {
    if (mention.starts_with("@")) mention.remove_prefix(1);
    return std::string(mention.substr(0, mention.find('(')));
}

std::optional<std::string> KQTextPart::mentionUserId(std::string_view mention) {
    if (!mention.ends_with(")")) return std::nullopt;
    const std::string_view body = mention.substr(0, mention.size() - 1);
    // "@a(b)(12)" loses its last ")" first, so the last "(" leaves "12".
    const size_t open = body.rfind('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view digits = body.substr(open + 1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(digits);
}
