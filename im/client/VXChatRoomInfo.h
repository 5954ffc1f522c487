#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXChatRoomMemberInfo.h"

// A chatroom's facts: its id, the member order asked for (1 or 2), the members when any
// were asked for, and the total member count.
struct VXChatRoomInfo {
    std::optional<std::string> targetId;
    unsigned memberOrder = 0;
    std::optional<std::vector<VXChatRoomMemberInfo>> memberInfoArray;
    int32_t totalMemberCount = 0;
};
