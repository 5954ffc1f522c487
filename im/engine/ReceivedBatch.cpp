/*
 * Saves a batch of received messages under the client's save lock, queues those that
 * SaveReceivedMessage accepts, then starts their delivery.
 */
#include "im/engine/ReceivedBatch.h"

#include <mutex>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/Payload.h"

namespace Vexaro {

void SaveAndDeliverBatch(CClient& client, const PayloadView& answer, int mode) {
    {
        std::lock_guard<std::mutex> guard(client.SaveLock());
        const int count = answer.Count("list");
        std::vector<MessageRecord> kept;
        kept.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            MessageRecord record;
            if (client.SaveReceivedMessage(answer.Child("list", i), record, mode))
                kept.push_back(std::move(record));
        }
        const int pause = client.Timings().deliveryPauseMillis;
        const int total = static_cast<int>(kept.size());
        // The second argument counts the kept messages still to follow: three kept out of five
        // give 2, 1, 0.
        for (int i = 0; i < total; ++i)
            client.QueueDelivery(std::move(kept[static_cast<size_t>(i)]), total - 1 - i, pause);
    }
    // Called after the block has released the save lock, so delivery does not run under this
    // guard.
    client.DeliverWaiting();
}

}  // namespace Vexaro
