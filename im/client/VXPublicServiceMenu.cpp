/*
 * Replaces the menu's items with those the shared item builder yields.
 */
#include "im/client/VXPublicServiceMenu.h"

#include <nlohmann/json.hpp>

void VXPublicServiceMenu::decodeWithJsonDictionaryArray(const nlohmann::json& array) {
    menuItems = VXPublicServiceMenuItem::menuItemsFromJsonArray(array);
}
