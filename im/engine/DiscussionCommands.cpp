/*
 * Turns discussion operations into server queries and mirrors their results in the local store.
 * Execute sends the request; the commands built on CAckQueryCommand add only an Apply with the
 * matching store change. Creation and info handle their answers themselves: creation chains two
 * queries in one command, and info fills a record in Decode that Complete hands to the listener.
 */
#include "im/engine/DiscussionCommands.h"

#include "im/engine/ConversationType.h"
#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/DiscussionInfoListener.h"
#include "im/engine/EngineText.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {
namespace {

// The "invtDiz" request: the invited user ids in `users`.
Payload InvitationRequest(Payload request, const std::vector<std::string>& userIds) {
    for (const std::string& id : userIds) request.AddString("users", id);
    return request;
}

}  // namespace

CCreateInviteDiscussionCommand::CCreateInviteDiscussionCommand(std::string name,
                                                               std::vector<std::string> userIds,
                                                               CreateDiscussionListener* listener)
    : name_(std::move(name)), userIds_(std::move(userIds)), listener_(listener) {}

void CCreateInviteDiscussionCommand::Execute() {
    // Execute runs once per phase. The create query has an empty target because the discussion has
    // no id yet; the invitation that follows is addressed to the id the server gave.
    if (phase_ == kCreate) {
        QueryText("crDiz", "", name_);
        return;
    }
    const Payload request = InvitationRequest(NewPayload("ChannelInvitationInput"), userIds_);
    Query("invtDiz", discussionId_, &request);
}

void CCreateInviteDiscussionCommand::Decode() {
    // Only the create answer carries something to read; for the invitation the status alone
    // decides.
    if (phase_ != kCreate) return;
    Payload answer = NewPayload("AddUnpushPeriodInput");
    if (!ReadAnswer(answer)) return;
    // The new discussion's id arrives in the field "startTime" of this message. If the answer
    // can't be read, discussionId_ stays empty, which Complete checks.
    discussionId_ = answer.GetString("startTime");
}

void CCreateInviteDiscussionCommand::Complete() {
    const int status = Result();
    if (phase_ == kCreate) {
        if (status == 0 && !discussionId_.empty()) {
            // The phase must change before Execute, which chooses its query by it; otherwise a
            // second discussion would be created. Returning without Finish leaves the listener
            // waiting for the invitation's outcome.
            phase_ = kInvite;
            Execute();
            return;
        }
        // A success without a new id is no success: it fails like an unreadable answer.
        Finish(status != 0 ? status : kUnreadableAnswer);
        return;
    }
    // The record is written only once the invitation has succeeded too; a failed one just passes
    // its status to the listener.
    if (status == 0) {
        DiscussionRecord discussion;
        discussion.discussionId.SetString(discussionId_);
        discussion.name.SetString(name_);
        discussion.creatorId.SetString(UserId());
        // The creator isn't among the invited ids handed in, so the current user is put first:
        // inviting two others stores three members and a count of 3.
        std::vector<std::string> members{UserId()};
        members.insert(members.end(), userIds_.begin(), userIds_.end());
        discussion.memberIds.SetString(JoinLines(members));
        discussion.conversationType = conversation::kDiscussion;
        discussion.inviteStatus = 0;
        Store().SaveDiscussion(discussionId_, discussion, static_cast<int>(members.size()), false);
    }
    Finish(status);
}

void CCreateInviteDiscussionCommand::Finish(int status) {
    // The lambda keeps its own copy of the id, so the text given to OnSuccess doesn't depend on
    // the command still existing. The pointer is good only as long as that copy, so a listener
    // that needs the id later must copy it.
    FinishWithOutcome(this, status, listener_,
                      [discussionId = discussionId_](CreateDiscussionListener& listener) {
                          listener.OnSuccess(discussionId.c_str());
                      });
}

CInviteMemberDiscussionCommand::CInviteMemberDiscussionCommand(std::string discussionId,
                                                               std::vector<std::string> userIds,
                                                               PublishAckListener* listener)
    : CAckQueryCommand(listener), discussionId_(std::move(discussionId)), userIds_(std::move(userIds)) {}

// Sends the same request as the second phase of creation, but to a discussion that already exists.
void CInviteMemberDiscussionCommand::Execute() {
    const Payload request = InvitationRequest(NewPayload("ChannelInvitationInput"), userIds_);
    Query("invtDiz", discussionId_, &request);
}

void CInviteMemberDiscussionCommand::Apply() {
    Store().AddDiscussionMembers(discussionId_, userIds_);
}

CQuitDiscussionCommand::CQuitDiscussionCommand(std::string discussionId, PublishAckListener* listener)
    : CAckQueryCommand(listener), discussionId_(std::move(discussionId)) {}

void CQuitDiscussionCommand::Execute() {
    QueryPage("quitDiz", discussionId_, 0);
}

// Discussions go through the store's group calls, so kDiscussion accompanies the id to say which
// kind of row is meant. The result is dropped, as Apply has no way to report it.
void CQuitDiscussionCommand::Apply() {
    (void)Store().DeleteGroup(discussionId_, conversation::kDiscussion);
}

CRemoveMemberDiscussionCommand::CRemoveMemberDiscussionCommand(std::string discussionId, std::string userId,
                                                               PublishAckListener* listener)
    : CAckQueryCommand(listener), discussionId_(std::move(discussionId)), userId_(std::move(userId)) {}

// Removes one user per command: the discussion is the target and the user id is the query's text.
void CRemoveMemberDiscussionCommand::Execute() {
    QueryText("evctDiz", discussionId_, userId_);
}

void CRemoveMemberDiscussionCommand::Apply() {
    (void)Store().RemoveDiscussionMember(discussionId_, userId_);
}

CRenameDiscussionCommand::CRenameDiscussionCommand(std::string discussionId, std::string name,
                                                   PublishAckListener* listener)
    : CAckQueryCommand(listener), discussionId_(std::move(discussionId)), name_(std::move(name)) {}

void CRenameDiscussionCommand::Execute() {
    QueryText("rename", discussionId_, name_);
}

void CRenameDiscussionCommand::Apply() {
    (void)Store().RenameGroup(discussionId_, conversation::kDiscussion, name_);
}

CInviteStatusDiscussionCommand::CInviteStatusDiscussionCommand(std::string discussionId, int status,
                                                               PublishAckListener* listener)
    : CAckQueryCommand(listener), discussionId_(std::move(discussionId)), status_(status) {}

// The status travels as the number that QueryPage takes, and Apply stores the same value, so
// server and store agree. A discussion stored on creation starts with 0.
void CInviteStatusDiscussionCommand::Execute() {
    QueryPage("pdOpen", discussionId_, status_);
}

void CInviteStatusDiscussionCommand::Apply() {
    Store().SetDiscussionInviteStatus(discussionId_, status_);
}

CDiscussionInfoCommand::CDiscussionInfoCommand(std::string discussionId, DiscussionInfoListener* listener)
    : discussionId_(std::move(discussionId)), listener_(listener) {}

void CDiscussionInfoCommand::Execute() {
    QueryPage("dizInf", discussionId_, 0);
}

void CDiscussionInfoCommand::Decode() {
    Payload answer = NewPayload("ChannelInfoOutput");
    // An unreadable answer leaves the store untouched.
    if (!ReadAnswer(answer)) return;
    std::vector<std::string> members;
    for (int i = 0; i < answer.Count("firstTenUserIds"); ++i)
        members.push_back(answer.GetString("firstTenUserIds", i));
    // The record takes its id from the answer, while the save below uses the id that was asked
    // for.
    discussion_.discussionId.SetString(answer.GetString("channelId"));
    discussion_.name.SetString(answer.GetString("channelName"));
    discussion_.creatorId.SetString(answer.GetString("adminUserId"));
    discussion_.memberIds.SetString(JoinLines(members));
    discussion_.conversationType = answer.GetInt("type");
    discussion_.inviteStatus = answer.GetInt("openStatus");
    // The count is the number of ids listed in this answer. Saving has to happen here, before
    // Complete moves the record away.
    Store().SaveDiscussion(discussionId_, discussion_, static_cast<int>(members.size()), true);
}

// Empties discussion_ by moving it into the lambda, so nothing may read the record from the
// command afterwards.
void CDiscussionInfoCommand::Complete() {
    // The record outlives the command for the listener call.
    FinishWithOutcome(this, Result(), listener_,
                      [discussion = std::move(discussion_)](DiscussionInfoListener& listener) {
                          listener.OnSuccess(discussion, 1);
                      });
}

}  // namespace Vexaro
