/*
 * Turns the navigation document into a settings record. The XML becomes a tree, the server texts
 * are copied from it, and the location element's text is parsed again as JSON. Each stage that
 * finds something missing or malformed stops quietly, leaving the remaining fields at their
 * defaults, so the caller gets a record in every case.
 */
#include "im/client/VXNaviDataInfo.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "im/client/VXXMLReader.h"

namespace {

// A number read as an integer the way the phone's number and text objects answer it: a
// fraction is cut, a text gives its leading integer, anything else 0.
int64_t integerValueOrZero(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Casting a double outside the int64_t range is undefined, so the bounds sit just inside
        // it. The negated form also catches NaN, for which both comparisons are false.
        if (!(number > -9.2e18 && number < 9.2e18)) return 0;
        return static_cast<int64_t>(number);
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    // strtoll stops at the first character that is no digit: "12ab" gives 12 and "abc" gives 0.
    if (value.is_string()) return std::strtoll(value.get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

// The text of the single element name under navi; nothing when it is absent, repeated or
// has no text.
const std::string* elementText(const nlohmann::json& navi, const char* name) {
    auto element = navi.find(name);
    if (element == navi.end() || !element->is_object()) return nullptr;
    auto text = element->find("text");
    if (text == element->end() || !text->is_string()) return nullptr;
    return &text->get_ref<const std::string&>();
}

void readLocation(const std::string& text, VXNaviDataInfo& info) {
    // With exceptions turned off, a syntax error gives a discarded value, which fails the object
    // test below.
    const auto location = nlohmann::json::parse(text, nullptr, false);
    if (!location.is_object()) return;
    auto configure = location.find("configure");
    if (configure == location.end()) return;
    info.isOpenLocation = integerValueOrZero(*configure) > 0;
    // With sharing off, the types and numbers stay at their defaults even if the document lists
    // them.
    if (!info.isOpenLocation) return;
    if (auto types = location.find("conversationTypes"); types != location.end() && types->is_array()) {
        for (const auto& type : *types) {
            // Only JSON numbers are taken here, so [1, "3"] keeps just 1, whereas the three
            // settings below also accept numbers written as text.
            if (type.is_number()) info.locationSupportConversationTypes.push_back(integerValueOrZero(type));
        }
    }
    const std::pair<const char*, int64_t*> numbers[] = {{"distanceFilter", &info.locationDistanceFilter},
                                                        {"maxParticipant", &info.locationMaxParticipant},
                                                        {"refreshInterval", &info.locationRefreshInterval}};
    for (const auto& [key, field] : numbers) {
        if (auto value = location.find(key); value != location.end()) *field = integerValueOrZero(*value);
    }
}

}  // namespace

std::shared_ptr<VXNaviDataInfo> VXNaviDataInfo::decodeWithXmlString(const std::string& xml) {
    auto info = std::make_shared<VXNaviDataInfo>();
    const auto tree = VXXMLReader::dictionaryForXMLString(xml);
    if (!tree) return info;
    auto navi = tree->find("navi");
    if (navi == tree->end() || !navi->is_object()) return info;
    const std::pair<const char*, std::string*> servers[] = {
        {"uploadServer", &info->uploadServer}, {"voipServer", &info->voipServer}, {"server", &info->server}};
    for (const auto& [name, field] : servers) {
        // The pointer leads into tree, so the text is copied into the record, which outlives it.
        if (const auto* text = elementText(*navi, name)) *field = *text;
    }
    if (const auto* location = elementText(*navi, "location")) readLocation(*location, *info);
    return info;
}
