#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"

namespace Vexaro {

struct DiscussionRecord {
    CDataBuffer discussionId;
    CDataBuffer name;
    CDataBuffer creatorId;  // admin_id
    CDataBuffer memberIds;  // user ids separated by "\n"
    int32_t conversationType = 2;
    int32_t inviteStatus = 0;        // 0 open to invitations by members, 1 closed
    int32_t notificationStatus = 0;  // block_push
};

}  // namespace Vexaro
