/*
 * Implements three server queries about a chatroom: entering it, leaving it and listing its
 * members. Execute sends the query, and Complete or Apply later turns the answer into local state
 * and a result for the listener. Join and quit share ResetChatroom, which wipes what is stored
 * about the room, and they set the client's quit flag in opposite directions. The member list is
 * parsed in Decode and handed over in Complete, so Decode has to run first.
 */
#include "im/engine/ChatroomCommands.h"

#include <algorithm>

#include "im/engine/CChatMessageCommand.h"
#include "im/engine/CClient.h"
#include "im/engine/ChatroomInfoListener.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {

namespace {

// The chatroom as a join without rejoin and a quit leave it: sync time 0, no stored
// conversation, no stored messages.
void ResetChatroom(CClient* client, const std::string& chatroomId, int conversationType) {
    // Without a client only the stored conversation and messages go.
    if (client != nullptr) client->SetChatroomSyncTime(chatroomId, 0);
    MessageStore& store = MessageStore::Instance();
    (void)store.RemoveConversation(chatroomId, conversationType);
    (void)store.ClearMessages(chatroomId, conversationType);
}

}  // namespace

CJoinChatroomCommand::CJoinChatroomCommand(std::string chatroomId, int conversationType, int messageCount,
                                           bool mustExist, bool rejoin, PublishAckListener* listener)
    : chatroomId_(std::move(chatroomId)),
      conversationType_(conversationType),
      messageCount_(messageCount),
      mustExist_(mustExist),
      rejoin_(rejoin),
      listener_(listener) {}

void CJoinChatroomCommand::Execute() {
    QueryPage(mustExist_ ? "joinChrmR" : "joinChrm", chatroomId_, 0);
}

void CJoinChatroomCommand::Complete() {
    CClient* client = Client();
    // Must precede the start time computed below: it puts the sync time back to 0, so a fresh join
    // does not continue from an earlier visit.
    if (!rejoin_) ResetChatroom(client, chatroomId_, conversationType_);
    const int status = Result();
    if (status == 0 && client != nullptr) {
        client->SetChatroomQuit(chatroomId_, false);
        // The later time wins: a stored message at 5000 and a sync time of 7000 give a start of
        // 7000. A negative message count prevents the pull only if neither time is above 0, so a
        // rejoin with count -1 and start 7000 still pulls.
        const int64_t start = std::max(Store().GetLatestSendTime(conversationType_, chatroomId_, false),
                                       client->GetChatroomSyncTime(chatroomId_));
        if (start > 0 || messageCount_ >= 0) {
            client->Start(new CChatMessageCommand(chatroomId_, start, messageCount_));
        }
    }
    // The pull is a command of its own, and its result does not reach this listener.
    FinishWith(listener_, status, "", 0);
}

CQuitChatroomCommand::CQuitChatroomCommand(std::string chatroomId, int conversationType,
                                           PublishAckListener* listener)
    : CAckQueryCommand(listener), chatroomId_(std::move(chatroomId)), conversationType_(conversationType) {}

void CQuitChatroomCommand::Execute() {
    QueryPage("exitChrm", chatroomId_, 0);
}

void CQuitChatroomCommand::Apply() {
    if (Client() != nullptr) Client()->SetChatroomQuit(chatroomId_, true);
    ResetChatroom(Client(), chatroomId_, conversationType_);
}

CQueryChatroomInfoCommand::CQueryChatroomInfoCommand(std::string chatroomId, int count, int order,
                                                     ChatroomInfoListener* listener)
    : chatroomId_(std::move(chatroomId)), count_(count), order_(order), listener_(listener) {}

void CQueryChatroomInfoCommand::Execute() {
    Payload request = NewPayload("ChannelInfosInput");
    // The count travels in the field named page and the order in number.
    request.SetInt("page", count_).SetInt("number", order_);
    Query("queryChrmI", chatroomId_, &request);
}

void CQueryChatroomInfoCommand::Decode() {
    Payload answer = NewPayload("QueryChatroomInfoOutput");
    // An unreadable answer leaves the total and member count at 0 and the array null; an answer
    // without members still keeps its total.
    if (!ReadAnswer(answer)) return;
    total_ = answer.GetInt("userTotalNums");
    const int count = answer.Count("userInfos");
    if (count <= 0) return;
    members_ = std::make_unique<ChatroomMemberRecord[]>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const PayloadView info = answer.Child("userInfos", i);
        ChatroomMemberRecord& member = members_[static_cast<size_t>(i)];
        member.userId.SetString(info.GetString("token"));
        member.joinTime = info.GetInt64("deadline");
    }
    memberCount_ = count;
}

void CQueryChatroomInfoCommand::Complete() {
    // The records live until the listener has seen them.
    FinishWithOutcome(
        this, Result(), listener_,
        [total = total_, members = std::move(members_), count = memberCount_](
            ChatroomInfoListener& listener) { listener.OnSuccess(total, members.get(), count); });
}

}  // namespace Vexaro
