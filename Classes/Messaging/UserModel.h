#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

class VXUserInfo;

// A chat user (a friend, a group member, a customer-service account or the signed-in user), the
// value of the info provider's user cache. Filled by property name from the friend lists, by hand
// from other answers. Every field may be absent.
struct UserModel {
    // The id the messaging service knows the user by; the key of the user cache.
    std::optional<std::string> FriendId;
    std::optional<std::string> FriendName;
    // Portrait URL (absolute).
    std::optional<std::string> FriendHeadPath;

    // A new kit record of the three fields, absent ones passed as absent.
    [[nodiscard]] ::VXUserInfo VXUserInfo() const;
};

BOOST_DESCRIBE_STRUCT(UserModel, (), (FriendId, FriendName, FriendHeadPath))
