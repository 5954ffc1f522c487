#pragma once

#include <nlohmann/json_fwd.hpp>

#include <vector>

#include "im/client/VXPublicServiceMenuItem.h"

// The menu a public service offers at the bottom of its conversation.
struct VXPublicServiceMenu {
    std::vector<VXPublicServiceMenuItem> menuItems;  // the top-level items in server order

    // menuItems = the items built from a menu JSON array.
    void decodeWithJsonDictionaryArray(const nlohmann::json& array);

    bool operator==(const VXPublicServiceMenu&) const = default;
};
