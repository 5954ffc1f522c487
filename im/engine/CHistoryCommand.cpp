/*
 * Queries the server for messages of one conversation and turns the answer into an array of
 * records for the listener. Execute posts the request under a topic chosen by conversation type,
 * Decode fills the array from the answer, and Complete passes it on. Complete relies on Decode
 * having run, since it moves the array out of the command.
 */
#include "im/engine/CHistoryCommand.h"

#include "im/engine/ConversationType.h"
#include "im/engine/EngineTime.h"
#include "im/engine/HistoryMessageListener.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/Payload.h"
#include "im/engine/StatusCodes.h"

namespace Vexaro {
namespace {

// Given to every decoded record, received messages included; neither value is read from the
// answer.
constexpr int32_t kSentStatus = 30;
constexpr int32_t kRead = 1;

const char* TopicFor(int conversationType) {
    switch (conversationType) {
        case conversation::kDiscussion:
            return "qryDMsg";
        case conversation::kGroup:
            return "qryGMsg";
        case conversation::kCustomerService:
            return "qryCMsg";
        case conversation::kSystem:
            return "qrySMsg";
        // Any type without a case, kChatroom among them, is queried under this topic.
        default:
            return "qryPMsg";
    }
}

}  // namespace

CHistoryCommand::CHistoryCommand(std::string targetId, int conversationType, int64_t recordTime, int count,
                                 HistoryMessageListener* listener)
    : targetId_(std::move(targetId)),
      conversationType_(conversationType),
      recordTime_(recordTime),
      count_(count),
      listener_(listener) {}

// Defined here because the header only declares MessageRecord, and deleting the array needs the
// complete type.
CHistoryCommand::~CHistoryCommand() = default;

void CHistoryCommand::Execute() {
    Payload request = NewPayload("HistoryMessageInput");
    if (!request.IsValid()) {
        OnResponse(codes::kSendFailed, "");
        return;
    }
    request.SetString("targetId", targetId_).SetInt64("dataTime", recordTime_).SetInt("size", count_);
    PostQuery(TopicFor(conversationType_), "", request);
}

void CHistoryCommand::Decode() {
    Payload answer = NewPayload("HistoryMessagesOuput");
    if (!ReadAnswer(answer)) return;
    const int count = answer.Count("list");
    // A count of 0 still gives a non-null, empty array.
    records_ = std::make_unique<MessageRecord[]>(static_cast<size_t>(count));
    recordCount_ = count;
    for (int i = 0; i < count; ++i) {
        const PayloadView element = answer.Child("list", i);
        MessageRecord& record = records_[static_cast<size_t>(i)];
        const std::string sender = element.GetString("fromUserId");
        record.senderId.SetString(sender);
        record.objectName.SetString(element.GetString("classname"));
        record.content.SetString(element.GetString("content"));
        record.targetId.SetString(targetId_);
        record.conversationType = conversationType_;
        // For the bound user "u1", a message from "u1" gets 0 and one from "u2" gets 1.
        record.direction = sender == UserId() ? 0 : 1;
        record.readStatus = kRead;
        record.sentStatus = kSentStatus;
        record.sentTime = element.GetInt64("dataTime");
        // Taken from the local clock while decoding, so it tells nothing about the order in which
        // messages were sent.
        record.receivedTime = NowMillis();
        record.messageUId.SetString(element.GetString("msgId"));
        record.messageId = 0;
    }
}

void CHistoryCommand::Complete() {
    const int status = Result() == 0 ? 0 : codes::kRemoteHistoryFailed;
    // The closure takes over the array, and the listener receives a bare pointer into it. The
    // records are freed with the closure, so a listener that needs them later has to copy them.
    FinishWithOutcome(this, status, listener_,
                      [records = std::move(records_), count = recordCount_](
                          HistoryMessageListener& listener) { listener.OnSuccess(records.get(), count); });
}

}  // namespace Vexaro
