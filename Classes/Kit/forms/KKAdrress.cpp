/*
 * Turns a place into its dash-joined region text and back, part by part.
 */
#include "Classes/Kit/forms/KKAdrress.h"

#include <vector>

#include "platform/base/Text.h"

std::string KKAdrress::regionText() const {
    std::string text = provice.value_or("") + "-" + city.value_or("");
    // An empty area counts as absent, so "A", "B" and "" give "A-B" and not "A-B-".
    if (area && !area->empty()) text += "-" + *area;
    return text;
}

KKAdrress KKAdrress::fromRegionText(std::string_view text) {
    const std::vector<std::string> parts = base::text::split(text, "-");
    KKAdrress address;
    if (parts.empty() || parts.size() > 3) return address;
    address.provice = parts[0];
    if (parts.size() > 1) address.city = parts[1];
    if (parts.size() > 2) address.area = parts[2];
    return address;
}
