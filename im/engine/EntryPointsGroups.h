#pragma once

// Entry points for discussions, groups and chatrooms. Server operations report once through
// their listener (a null listener makes the call do nothing); a refused call reports at once
// on the caller's thread: 33003 for a missing or out-of-range argument, 33001 without a
// client. Store reads and writes answer at once and give false without an open store.
namespace Vexaro {

class ChatroomInfoListener;
class CreateDiscussionListener;
class DiscussionInfoListener;
class PublishAckListener;
struct DiscussionRecord;
struct GroupRecord;

// userIds holds count texts (none null); it may be null when count is 0.
void CreateInviteDiscussion(const char* name, const char* const* userIds, int count,
                            CreateDiscussionListener* listener);
void InviteMemberToDiscussion(const char* discussionId, const char* const* userIds, int count,
                              PublishAckListener* listener);
void QuitDiscussion(const char* discussionId, PublishAckListener* listener);
void RemoveMemberFromDiscussion(const char* discussionId, const char* userId, PublishAckListener* listener);
void GetDiscussionInfo(const char* discussionId, int conversationType, DiscussionInfoListener* listener);
void RenameDiscussion(const char* discussionId, const char* name, PublishAckListener* listener);
// status 0 opens the discussion to invitations by its members, 1 closes it.
void SetDiscussionInviteStatus(const char* discussionId, int status, PublishAckListener* listener);
bool RemoveDiscussionMembersLocally(const char* discussionId, const char* userId);
// The stored discussion; the conversation type is not used. discussion is left untouched
// when false is returned.
bool LoadDiscussion(const char* discussionId, int conversationType, DiscussionRecord& discussion);
bool RenameDiscussionLocally(const char* discussionId, const char* name);

// groups holds count records, copied before the call returns.
void SyncGroups(const GroupRecord* groups, int count, PublishAckListener* listener);
void JoinGroup(const GroupRecord* group, int count, PublishAckListener* listener);
void QuitGroup(const GroupRecord* group, int count, PublishAckListener* listener);
// keep (a rejoin) keeps the chatroom's stored conversation and messages.
void JoinChatroom(const char* chatroomId, int conversationType, int messageCount,
                  PublishAckListener* listener, bool keep);
// Joins only a chatroom the server already has.
void JoinExistChatroom(const char* chatroomId, int conversationType, int messageCount,
                       PublishAckListener* listener);
void QuitChatroom(const char* chatroomId, int conversationType, PublishAckListener* listener);
// count members at most (0 for none), in order 0, 1 or 2.
void QueryChatroomInfo(const char* chatroomId, int count, int order, ChatroomInfoListener* listener);

}  // namespace Vexaro
