#pragma once

#include <optional>
#include <string>

#include <boost/describe/class.hpp>

// A group as the kit's caches and the app's info provider hand it around. Archived under
// the names of its fields.
struct VXGroup {
    std::optional<std::string> groupId;
    std::optional<std::string> groupName;
    std::optional<std::string> portraitUri;  // the group's picture

    // Stores the three values as given.
    static VXGroup initWithGroupId(std::optional<std::string> groupId, std::optional<std::string> groupName,
                                   std::optional<std::string> portraitUri) {
        return VXGroup{std::move(groupId), std::move(groupName), std::move(portraitUri)};
    }

    friend bool operator==(const VXGroup&, const VXGroup&) = default;
};
BOOST_DESCRIBE_STRUCT(VXGroup, (), (groupId, groupName, portraitUri))
