#pragma once

#include <cstdint>

#include "im/engine/CDataBuffer.h"

namespace Vexaro {

// One message as the engine hands it to the client library. Lists of records travel as
// one array (std::unique_ptr<MessageRecord[]>) with their count beside it; releasing the
// array frees every buffer of every record.
struct MessageRecord {
    CDataBuffer targetId;
    CDataBuffer senderId;
    CDataBuffer objectName;
    CDataBuffer content;      // from the store: cut after its last "}"
    CDataBuffer extra;        // extra_content
    CDataBuffer pushContent;  // extra_column4
    CDataBuffer pushData;     // extra_column6
    CDataBuffer messageUId;   // extra_column5
    int32_t conversationType = 0;
    int64_t messageId = 0;  // local id (the row id)
    uint8_t direction = 0;  // 0 sent by the user, 1 received
    int32_t readStatus = 0;
    int32_t sentStatus = 0;
    int64_t sentTime = 0;      // ms since 1970
    int64_t receivedTime = 0;  // ms since 1970
};

}  // namespace Vexaro
