#include "im/engine/CHistoryCommand.h"

#include "im/engine/CClient.h"
#include "im/engine/EngineTime.h"
#include "im/engine/HistoryMessageListener.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/Payload.h"

namespace Vexaro {
namespace {

constexpr int32_t kSentStatus = 30;
constexpr int32_t kRead = 1;
// The transport's code for a request that could not be sent.
constexpr int kSendFailure = 30014;

}  // namespace

CHistoryCommand::CHistoryCommand(std::string targetId, int conversationType, int64_t recordTime, int count,
                                 std::string currentUserId, HistoryMessageListener* listener)
    : targetId_(std::move(targetId)),
      conversationType_(conversationType),
      recordTime_(recordTime),
      count_(count),
      currentUserId_(std::move(currentUserId)),
      listener_(listener) {}

CHistoryCommand::~CHistoryCommand() = default;

const char* CHistoryCommand::TopicFor(int conversationType) {
    switch (conversationType) {
        case 2:
            return "qryDMsg";
        case 3:
            return "qryGMsg";
        case 5:
            return "qryCMsg";
        case 6:
            return "qrySMsg";
        default:
            return "qryPMsg";
    }
}

void CHistoryCommand::Execute() {
    CClient* client = Client();
    Payload request(client != nullptr ? client->Protocol() : nullptr, "HistoryMessageInput");
    if (!request.IsValid()) {
        OnResponse(kSendFailure, "");
        return;
    }
    request.SetString("targetId", targetId_).SetInt64("dataTime", recordTime_).SetInt("size", count_);
    const std::string bytes = request.Serialize();
    PostQuery(TopicFor(conversationType_), "", reinterpret_cast<const uint8_t*>(bytes.data()),
              static_cast<int>(bytes.size()));
}

void CHistoryCommand::Decode() {
    CClient* client = Client();
    Payload answer(client != nullptr ? client->Protocol() : nullptr, "HistoryMessagesOuput");
    if (!answer.IsValid() || !answer.Parse(ResponseData().data(), static_cast<size_t>(ResponseLength())))
        return;
    const int count = answer.Count("list");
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
        record.direction = sender == currentUserId_ ? 0 : 1;
        record.readStatus = kRead;
        record.sentStatus = kSentStatus;
        record.sentTime = element.GetInt64("dataTime");
        record.receivedTime = NowMillis();
        record.messageUId.SetString(element.GetString("msgId"));
        record.messageId = 0;
    }
    decoded_ = true;
}

void CHistoryCommand::Complete() {
    HistoryMessageListener* listener = listener_;
    const bool succeeded = Status() == 0 && decoded_;
    std::unique_ptr<MessageRecord[]> records = std::move(records_);
    const int count = recordCount_;
    delete this;
    if (listener == nullptr) return;
    if (succeeded)
        listener->OnSuccess(records.get(), count);
    else
        listener->OnError(kHistoryFailed);
}

}  // namespace Vexaro
