#include "im/engine/ReceivedBatch.h"

#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/EngineTime.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/Payload.h"

namespace Vexaro {

void SaveAndDeliverBatch(CClient& client, const PayloadView& answer, int mode) {
    const int count = answer.Count("list");
    std::vector<MessageRecord> kept;
    kept.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MessageRecord record;
        client.SaveReceivedMessage(answer.Child("list", i), record, mode);
        if (record.messageId != -1) kept.push_back(std::move(record));
    }
    const int total = static_cast<int>(kept.size());
    for (int i = 0; i < total; ++i) {
        client.Deliver(kept[static_cast<size_t>(i)], total - 1 - i);
        SleepMillis(10);
    }
}

}  // namespace Vexaro
