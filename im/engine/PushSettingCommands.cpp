/*
 * Sends push-blocking and quiet-hours requests and reports their outcome. A block command fixes
 * its kind at construction; that kind selects the topic in Execute and the reading of the status
 * in Complete. The quiet-hours query keeps its decoded values in the command until Complete hands
 * them to the listener.
 */
#include "im/engine/PushSettingCommands.h"

#include "im/engine/BizAckListener.h"
#include "im/engine/ConversationType.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PushSettingListener.h"

namespace Vexaro {
namespace {

CBlockPushCommand::Kind KindOf(int conversationType, bool blocked, bool setMode) {
    const bool group = conversation::IsGroupLike(conversationType);
    if (!setMode) return group ? CBlockPushCommand::kQueryGroup : CBlockPushCommand::kQueryPrivate;
    if (blocked) return group ? CBlockPushCommand::kBlockGroup : CBlockPushCommand::kBlockPrivate;
    return group ? CBlockPushCommand::kUnblockGroup : CBlockPushCommand::kUnblockPrivate;
}

// The table is indexed by the enum value, so its order must follow Kind: kBlockGroup is 2 and
// gives "blkDPush".
const char* TopicOf(CBlockPushCommand::Kind kind) {
    static constexpr const char* kTopics[] = {"blkPPush",   "unblkPPush", "blkDPush",
                                              "unblkDPush", "qryPPush",   "qryDPush"};
    return kTopics[kind];
}

// The "no quiet hours" payload that the remove and query requests carry.
Payload UnpushRequest(Payload request) {
    // Payload cannot be copied; returning the by-value parameter moves it out.
    request.SetInt("isUnpush", 0);
    return request;
}

}  // namespace

CBlockPushCommand::CBlockPushCommand(std::string targetId, int conversationType, bool blocked,
                                     BizAckListener* listener, bool setMode)
    : kind_(KindOf(conversationType, blocked, setMode)),
      targetId_(std::move(targetId)),
      conversationType_(conversationType),
      listener_(listener) {}

void CBlockPushCommand::Execute() {
    // The target id travels as the request's text, which is why the target argument is empty.
    QueryText(TopicOf(kind_), "", targetId_);
}

void CBlockPushCommand::Complete() {
    // Decode reads nothing here, so the raw status is enough. A query answered with 1 becomes
    // status 0 and value 100, and one answered with 0 stores 0. Any other query status is passed
    // on with value 0 and leaves the store unchanged.
    int status = Status();
    int value = 0;
    bool store = false;
    switch (kind_) {
        case kBlockPrivate:
        case kBlockGroup:
            store = status == 0;
            value = store ? kBlocked : 0;
            break;
        case kUnblockPrivate:
        case kUnblockGroup:
            store = status == 0;
            break;
        case kQueryPrivate:
        case kQueryGroup:
            // The answer's status is the finding itself: 1 blocked, 0 not blocked.
            if (status == 1) {
                status = 0;
                value = kBlocked;
            }
            store = status == 0;
            break;
    }
    // Must come before FinishWith, which deletes the command and with it targetId_.
    if (store) Store().SetNotificationStatus(targetId_, conversationType_, value);
    FinishWith(listener_, status, value);
}

CAddPushSettingCommand::CAddPushSettingCommand(std::string startTime, int spanMinutes,
                                               PublishAckListener* listener)
    : CAckQueryCommand(listener), startTime_(std::move(startTime)), spanMinutes_(spanMinutes) {}

void CAddPushSettingCommand::Execute() {
    Payload request = NewPayload("AddUnpushPeriodInput");
    request.SetString("startTime", startTime_).SetInt("period", spanMinutes_);
    Query("addUnpush", "", &request);
}

void CRemovePushSettingCommand::Execute() {
    const Payload request = UnpushRequest(NewPayload("QueryUnpushPeriodOutput"));
    Query("delUnpush", "", &request);
}

void CQueryPushSettingCommand::Execute() {
    const Payload request = UnpushRequest(NewPayload("QueryUnpushPeriodOutput"));
    Query("qryUnpush", "", &request);
}

void CQueryPushSettingCommand::Decode() {
    Payload answer = NewPayload("QueryUnpushPeriodOutput");
    // Both exits leave "" and 0 in place, but an unreadable answer ends in OnError, while isUnpush
    // other than 1 is reported as success without quiet hours.
    if (!ReadAnswer(answer) || answer.GetInt("isUnpush") != 1) return;
    startTime_ = answer.GetString("startTime");
    spanMinutes_ = answer.GetInt("period");
}

// The text is moved into the callback because the command is gone by the time OnSuccess runs; the
// pointer passed there lasts only as long as the callback.
void CQueryPushSettingCommand::Complete() {
    FinishWithOutcome(this, Result(), listener_,
                      [startTime = std::move(startTime_), spanMinutes = spanMinutes_](auto& listener) {
                          listener.OnSuccess(startTime.c_str(), spanMinutes);
                      });
}

}  // namespace Vexaro
