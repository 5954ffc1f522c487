/*
 * Turns menu JSON into a tree of items. The two builders call each other: the array builder makes
 * one item per object, and the item builder hands a group's children back to it, so the descent
 * ends at groups without children and at other types.
 */
#include "im/client/VXPublicServiceMenuItem.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Json.h"

namespace {

// The integer value of a number or a numeric text, clamped into the type's range.
unsigned itemType(const nlohmann::json* value) {
    // A missing type counts as a group, as does an unreadable one, so the item's children are
    // still read.
    if (!value) return VXPublicServiceMenuItemGroup;
    auto number = base::jsonInteger(*value);
    if (!number) return VXPublicServiceMenuItemGroup;
    // The clamp comes before the cast, which would wrap a negative number: -1 becomes 0, a group,
    // instead of the largest unsigned value.
    return static_cast<unsigned>(
        std::clamp<int64_t>(*number, 0, std::numeric_limits<unsigned>::max()));
}

}  // namespace

VXPublicServiceMenuItem VXPublicServiceMenuItem::menuItemFromJsonDic(const nlohmann::json& object) {
    VXPublicServiceMenuItem item;
    auto dictionary = VXDictionary::initWithDictionary(object);
    if (!dictionary) return item;
    item.id = dictionary->stringObjectForKey("id");
    item.name = dictionary->stringObjectForKey("name");
    item.type = itemType(dictionary->objectForKey("type"));
    item.url = dictionary->stringObjectForKey("url");
    if (item.type == VXPublicServiceMenuItemGroup) {
        const nlohmann::json* children = dictionary->objectForKey("children");
        item.subMenuItems = children ? menuItemsFromJsonArray(*children) : std::vector<VXPublicServiceMenuItem>{};
    }
    return item;
}

std::vector<VXPublicServiceMenuItem> VXPublicServiceMenuItem::menuItemsFromJsonArray(const nlohmann::json& array) {
    std::vector<VXPublicServiceMenuItem> items;
    if (!array.is_array()) return items;
    items.reserve(array.size());
    for (const auto& element : array)
        if (element.is_object()) items.push_back(menuItemFromJsonDic(element));
    return items;
}
