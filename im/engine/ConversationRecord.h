#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"
#include "im/engine/MessageRecord.h"

namespace Vexaro {

// Whether a read of conversations brings each latest message's content: a caller that holds
// that message already, or wants only the counts, leaves out a body that may be megabytes long.
enum class LatestContent { kRead, kLeftOut };

// One conversation with its latest message. In latestMessage only the sender, object
// name, content (none when left out), UID, id, direction, statuses and times are set. A
// conversation without messages has a latest message with id -1, empty texts, direction 0,
// read status 1, sent status 30, received time 0 and the conversation's last time as sent time.
struct ConversationRecord {
    CDataBuffer targetId;
    CDataBuffer title;  // "" when NULL
    CDataBuffer draft;  // "" when NULL
    CDataBuffer extra;  // extra_column5 of the conversation, "" when NULL
    int32_t conversationType = 0;
    int32_t isTop = 0;
    int32_t notificationStatus = 0;  // block_push of the user or group row, 0 without one
    int32_t unreadCount = 0;
    int64_t lastTime = 0;  // the time of the read when NULL
    MessageRecord latestMessage;
};

}  // namespace Vexaro
