#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

// What choosing a menu item does.
enum VXPublicServiceMenuItemType : unsigned {
    VXPublicServiceMenuItemGroup = 0,  // opens a pop-up of subMenuItems; never sent
    VXPublicServiceMenuItemView = 1,   // opens url in the service's web page and sends "VIEW"
    VXPublicServiceMenuItemClick = 2,  // sends "CLICK" with id
};

// One button of a public service's menu.
struct VXPublicServiceMenuItem {
    std::optional<std::string> id;  // sent as the command data of a click item
    std::optional<std::string> name;
    std::optional<std::string> url;  // page of a view item
    unsigned type = VXPublicServiceMenuItemGroup;
    // The sub-items of a group item (empty when the group has no "children"); absent for the
    // other types, whose "children" are never read.
    std::optional<std::vector<VXPublicServiceMenuItem>> subMenuItems;

    // One item from a menu item object: "id", "name" and "url" as texts, "type" as the integer
    // value of a number or a numeric text, and for a group the items of its "children".
    static VXPublicServiceMenuItem menuItemFromJsonDic(const nlohmann::json& object);

    // The items of a menu JSON array in order. This is the one builder of menu items: the
    // profile, the menu and the internal client all come through here. Elements that are no
    // objects are skipped; a value that is no array gives no items.
    static std::vector<VXPublicServiceMenuItem> menuItemsFromJsonArray(const nlohmann::json& array);

    bool operator==(const VXPublicServiceMenuItem&) const = default;
};
