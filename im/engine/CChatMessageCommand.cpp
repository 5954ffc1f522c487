/*
 * Fetches messages of one chatroom and hands them to the client. Execute sends the start time and
 * count, Decode stores and delivers the answer, and Complete reports the end of the pull to the
 * client and destroys the command.
 */
#include "im/engine/CChatMessageCommand.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "im/engine/CClient.h"
#include "im/engine/Payload.h"
#include "im/engine/ReceivedBatch.h"

namespace Vexaro {

CChatMessageCommand::CChatMessageCommand(const std::string& chatroomId, int64_t syncTime, int count)
    : chatroomId_(chatroomId), syncTime_(syncTime), count_(count) {}

void CChatMessageCommand::Execute() {
    Payload request = NewPayload("ChrmPullMsg");
    request.SetInt64("syncTime", syncTime_).SetInt("count", count_);
    PostQuery("chrmPull", chatroomId_, request);
}

void CChatMessageCommand::Decode() {
    CClient* client = Client();
    if (client == nullptr) return;
    {
        // Held across parsing, the client's notice and saving, so that another holder of this lock
        // cannot come in between.
        std::lock_guard<std::mutex> guard(client->ReceiveLock());
        Payload answer = NewPayload("HistoryMessagesOuput");
        if (ParseAnswer(answer)) {
            // Only a pull of every newer message surely holds one not written before.
            if (count_ == 0) client->OnChatroomPullAnswer(chatroomId_, syncTime_);
            SaveAndDeliverBatch(*client, answer, 1);
        } else {
            std::fprintf(stderr, "vexaro: a chatroom pull answer does not decode\n");
        }
    }
    // Reached whether or not the answer decodes, since a room left marked as pulling would stay so
    // after a bad answer. The receive lock is already released here.
    client->SetChatroomPulling(chatroomId_, false);
}

void CChatMessageCommand::Complete() {
    if (Client() != nullptr) Client()->OnChatroomPullDone(chatroomId_);
    delete this;
}

}  // namespace Vexaro
