#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

// The counts of pending friend and join requests the chat tab shows, mapped by property name
// from the last row of the contacts service's count answer. Counts are decimal text; use
// countOf to read one.
struct KQChatMsgCountModel {
    // Friend requests sent to the signed-in user.
    std::optional<std::string> AddFriendCount;
    // Requests to join groups the signed-in user owns.
    std::optional<std::string> JoinGroupCount;
    // All pending requests: the request icon and the chat tab's share of the chat badge.
    std::optional<std::string> MsgCount;

    // A count as the platform reads text as an integer: its leading digits (a sign allowed), 0
    // when absent or not a number.
    [[nodiscard]] static long countOf(const std::optional<std::string>& count);
};

BOOST_DESCRIBE_STRUCT(KQChatMsgCountModel, (), (AddFriendCount, JoinGroupCount, MsgCount))
