#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"

namespace Vexaro {

// One member of a chatroom as the chatroom-info answer gives it. The engine fills only
// the user id and the join time; the buffers between them stay empty and are not read.
struct ChatroomMemberRecord {
    CDataBuffer userId;
    CDataBuffer reserved1;
    CDataBuffer reserved2;
    CDataBuffer reserved3;
    int64_t joinTime = 0;  // ms since 1970
};

}  // namespace Vexaro
