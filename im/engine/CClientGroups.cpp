/*
 * Turns each group, discussion and chatroom request into one command and launches it through
 * Start, keeping no state of its own.
 */
#include "im/engine/CClient.h"
#include "im/engine/ChatroomCommands.h"
#include "im/engine/DiscussionCommands.h"
#include "im/engine/GroupCommands.h"

namespace Vexaro {

void CClient::SyncGroups(const GroupRecord* groups, int count, PublishAckListener* listener) {
    Start(new CSyncGroupCommand(groups, count, listener));
}

void CClient::JoinGroup(const GroupRecord& group, PublishAckListener* listener) {
    Start(new CJoinGroupCommand(group, listener));
}

void CClient::QuitGroup(const GroupRecord& group, PublishAckListener* listener) {
    Start(new CQuitGroupCommand(group, listener));
}

void CClient::JoinChatroom(const std::string& chatroomId, int conversationType, int messageCount,
                           bool mustExist, bool rejoin, PublishAckListener* listener) {
    // The chatroom is not recorded as known here. That happens when SetChatroomQuit is called with
    // quit false, and until then notices for a new room are ignored and PullChatroom returns
    // without starting anything.
    Start(new CJoinChatroomCommand(chatroomId, conversationType, messageCount, mustExist, rejoin, listener));
}

void CClient::QuitChatroom(const std::string& chatroomId, int conversationType,
                           PublishAckListener* listener) {
    // Asking to leave does not mark the room as quit. Until SetChatroomQuit is called with quit
    // true, a newer notice can still start a pull for it.
    Start(new CQuitChatroomCommand(chatroomId, conversationType, listener));
}

void CClient::QueryChatroomInfo(const std::string& chatroomId, int count, int order,
                                ChatroomInfoListener* listener) {
    Start(new CQueryChatroomInfoCommand(chatroomId, count, order, listener));
}

void CClient::CreateInviteDiscussion(const std::string& name, std::vector<std::string> userIds,
                                     CreateDiscussionListener* listener) {
    // The list was taken by value, so moving it into the command saves a second copy; userIds must
    // not be read after this line.
    Start(new CCreateInviteDiscussionCommand(name, std::move(userIds), listener));
}

void CClient::InviteMemberToDiscussion(const std::string& discussionId, std::vector<std::string> userIds,
                                       PublishAckListener* listener) {
    // Moved for the same reason as in CreateInviteDiscussion, so the list belongs to the command
    // from here on.
    Start(new CInviteMemberDiscussionCommand(discussionId, std::move(userIds), listener));
}

void CClient::QuitDiscussion(const std::string& discussionId, PublishAckListener* listener) {
    Start(new CQuitDiscussionCommand(discussionId, listener));
}

void CClient::RemoveMemberFromDiscussion(const std::string& discussionId, const std::string& userId,
                                         PublishAckListener* listener) {
    Start(new CRemoveMemberDiscussionCommand(discussionId, userId, listener));
}

void CClient::RenameDiscussion(const std::string& discussionId, const std::string& name,
                               PublishAckListener* listener) {
    Start(new CRenameDiscussionCommand(discussionId, name, listener));
}

void CClient::GetDiscussionInfo(const std::string& discussionId, DiscussionInfoListener* listener) {
    Start(new CDiscussionInfoCommand(discussionId, listener));
}

void CClient::SetDiscussionInviteStatus(const std::string& discussionId, int status,
                                        PublishAckListener* listener) {
    Start(new CInviteStatusDiscussionCommand(discussionId, status, listener));
}

}  // namespace Vexaro
