#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One member of a chatroom as the server reports it.
struct VXChatRoomMemberInfo {
    std::optional<std::string> userId;
    int64_t joinTime = 0;
};
