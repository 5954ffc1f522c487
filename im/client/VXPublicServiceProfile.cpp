/*
 * Fills a profile from two JSON sources with different keys. The factory builds a new profile from
 * a properties dictionary, while initContent overwrites a few fields of an existing one from
 * stored text and is the one that sets the menu. Both share the helpers that turn absent or
 * unreadable values into false or 0.
 */
#include "im/client/VXPublicServiceProfile.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Json.h"

namespace {

bool boolValue(const nlohmann::json* value) { return value && base::jsonBool(*value).value_or(false); }

double doubleValue(const nlohmann::json* value) { return value ? base::jsonDouble(*value).value_or(0) : 0; }

}  // namespace

std::shared_ptr<VXPublicServiceProfile> VXPublicServiceProfile::publicServiceWithProperties(
    const nlohmann::json& properties) {
    auto profile = std::make_shared<VXPublicServiceProfile>();
    auto dictionary = VXDictionary::initWithDictionary(properties);
    if (!dictionary) return profile;
    profile->name = dictionary->stringObjectForKey("name");
    profile->introduction = dictionary->stringObjectForKey("descriptions");
    profile->publicServiceId = dictionary->stringObjectForKey("userID");
    profile->portraitUrl = dictionary->stringObjectForKey("thumbnailUrl");
    profile->owner = dictionary->stringObjectForKey("owner");
    profile->ownerUrl = dictionary->stringObjectForKey("ownerUrl");
    profile->publicServiceTel = dictionary->stringObjectForKey("serviceTel");
    profile->histroyMsgUrl = dictionary->stringObjectForKey("histroyMsgUrl");
    profile->scope = dictionary->stringObjectForKey("scope");
    profile->followed = boolValue(dictionary->objectForKey("followed"));
    profile->global = boolValue(dictionary->objectForKey("isGlobal"));
    profile->location.coordinate.latitude = doubleValue(dictionary->objectForKey("latitude"));
    profile->location.coordinate.longitude = doubleValue(dictionary->objectForKey("longitude"));
    // This is the profile's own copy, so jsonDict stays valid after the caller's properties are
    // gone.
    profile->jsonDict_ = std::make_shared<const nlohmann::json>(properties);
    return profile;
}

void VXPublicServiceProfile::initContent(const std::optional<std::string>& content) {
    if (!content) return;
    auto parsed = base::parseJson(*content);
    if (!parsed) return;
    auto dictionary = VXDictionary::initWithDictionary(*parsed);
    if (!dictionary) return;
    // These three are overwritten even when their keys are absent: text without "follow" sets
    // followed to false. The key here is "follow", where the factory reads "followed".
    introduction = dictionary->stringObjectForKey("introduction");
    followed = boolValue(dictionary->objectForKey("follow"));
    global = boolValue(dictionary->objectForKey("isGlobal"));
    const nlohmann::json* items = dictionary->objectForKey("menu");
    // An array that has elements but no objects still passes, and replaces the menu with one that
    // has no items.
    if (items && items->is_array() && !items->empty()) {
        VXPublicServiceMenu built;
        built.decodeWithJsonDictionaryArray(*items);
        menu = std::move(built);
    }
}
