#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// One ad of a banner group, and one hot tile of the home tabs, filled by property name. Where a
// tap leads is `LinkType` with its target `LinkPath` (KQADUtil).
struct KQADModel {
    // The ad type and the group it was asked for.
    std::optional<std::string> TypeId;
    std::optional<std::string> GroupId;
    // Not shown.
    std::optional<std::string> Title;
    // The image's address.
    std::optional<std::string> Path;
    std::optional<std::string> LinkType;
    // An id or a page address, by LinkType.
    std::optional<std::string> LinkPath;
};

BOOST_DESCRIBE_STRUCT(KQADModel, (), (TypeId, GroupId, Title, Path, LinkType, LinkPath))
