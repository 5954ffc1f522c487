/*
 * Asks for messages from the stored sync time on, or from 0 when none can be read, and passes the
 * answer to the client in Decode.
 */
#include "im/engine/CSyncMessageCommand.h"

#include <cstdio>
#include <string>

#include "im/engine/CClient.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/ReceivedBatch.h"

namespace Vexaro {

void CSyncMessageCommand::Execute() {
    int64_t syncTime = 0;
    if (!MessageStore::Instance().GetSyncTime(syncTime)) syncTime = 0;
    Payload request = NewPayload("SyncRequestMsg");
    request.SetInt64("syncTime", syncTime).SetInt("ispolling", 0).SetInt("isPull", pull_);
    PostQuery("pullMsg", "", request);
}

void CSyncMessageCommand::Decode() {
    CClient* client = Client();
    if (client == nullptr) return;
    Payload answer = NewPayload("HistoryMessagesOuput");
    if (ParseAnswer(answer)) {
        const int64_t reached = answer.GetInt64("syncTime");
        client->OnPullAnswer(reached);
        SaveAndDeliverBatch(*client, answer, 0);
        // Raised after the batch has been handed to storage: raised earlier, an interruption in
        // between would make the next pull start past messages not yet saved.
        client->RaiseSyncTime(reached);
    } else {
        std::fprintf(stderr, "vexaro: a message pull answer does not decode\n");
    }
    client->FinishSync();
}

void CSyncMessageCommand::Complete() {
    if (Client() != nullptr) Client()->OnSyncDone();
    delete this;
}

}  // namespace Vexaro
