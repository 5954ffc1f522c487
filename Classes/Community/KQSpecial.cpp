#include "Classes/Community/KQSpecial.h"

#include <any>

std::string KQSpecial::description() const {
    return text + " - {" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}

KQSpecialList specialsOfText(const ui::AttributedString& text) {
    if (text.empty()) return {};
    const ui::TextAttributes* attributes = text.attributesAt(0);
    if (!attributes) return {};
    auto found = attributes->custom.find(kKQSpecialsAttribute);
    if (found == attributes->custom.end()) return {};
    const auto* list = std::any_cast<KQSpecialList>(&found->second);
    return list ? *list : KQSpecialList{};
}
