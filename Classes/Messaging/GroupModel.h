#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

struct VXGroup;

// A chat group, the value of the info provider's group cache, filled by property name from the
// group answers of the contacts service. Every field may be absent.
struct GroupModel {
    // The messaging service's group id; the key of the group cache.
    std::optional<std::string> GroupId;
    std::optional<std::string> GroupName;
    // The signed-in user's standing as decimal text: "100" the owner, anything else a member.
    std::optional<std::string> Purview;
    // Members, and the group's member limit.
    std::optional<std::string> ItemCount;
    std::optional<std::string> TotalCount;
    std::optional<std::string> Category;
    // The group's introduction.
    std::optional<std::string> Info;
    std::optional<std::string> GroupHeadPath;

    // A new kit record of id, name and portrait; the other fields do not reach the kit.
    [[nodiscard]] ::VXGroup VXGroup() const;
};

BOOST_DESCRIBE_STRUCT(GroupModel, (),
                      (GroupId, GroupName, Purview, ItemCount, TotalCount, Category, Info, GroupHeadPath))
