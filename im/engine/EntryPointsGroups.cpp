/*
 * Passes discussion, group and chatroom calls to the engine client, and the local discussion calls
 * to the message store. Server operations go through Post, which reports refusals to the listener;
 * the local ones go through WithStore and answer with a bool. Lists of user ids take two steps:
 * IsTextList accepts the array first, and only then does CopyTexts, called inside the operation,
 * read it. Ids of discussions and chatrooms must not be empty, while names only have to be
 * present.
 */
#include "im/engine/EntryPointsGroups.h"

#include <string>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/ChatroomInfoListener.h"
#include "im/engine/ConversationType.h"
#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/DiscussionInfoListener.h"
#include "im/engine/EntryPointChecks.h"
#include "im/engine/GroupRecord.h"
#include "im/engine/MessageStore.h"

namespace Vexaro {
namespace {

using EntryPointChecks::IsId;
using EntryPointChecks::Post;
using EntryPointChecks::WithStore;

// count texts, none of them null; no texts may come without an array.
bool IsTextList(const char* const* texts, int count) {
    // A count of 0 passes with or without an array, a count of 2 with a null array fails, and so
    // does a negative count. The array is therefore read only when it exists.
    if (count < 0 || (count > 0 && texts == nullptr)) return false;
    for (int i = 0; i < count; ++i)
        if (texts[i] == nullptr) return false;
    return true;
}

// The copies own their characters, so they do not depend on the caller's array. Run IsTextList
// first: building a std::string from a null pointer is undefined. A count of 0 gives an empty
// vector.
std::vector<std::string> CopyTexts(const char* const* texts, int count) {
    std::vector<std::string> copies;
    for (int i = 0; i < count; ++i) copies.emplace_back(texts[i]);
    return copies;
}

}  // namespace

void CreateInviteDiscussion(const char* name, const char* const* userIds, int count,
                            CreateDiscussionListener* listener) {
    // An empty name and an empty list of users both pass this test; a null name or one null user
    // id refuses the whole call with 33003.
    Post(listener, name != nullptr && IsTextList(userIds, count),
         [&](CClient& client) { client.CreateInviteDiscussion(name, CopyTexts(userIds, count), listener); });
}

void InviteMemberToDiscussion(const char* discussionId, const char* const* userIds, int count,
                              PublishAckListener* listener) {
    // CopyTexts sits inside the lambda, so nothing is copied for a call that is refused.
    Post(listener, IsId(discussionId) && IsTextList(userIds, count), [&](CClient& client) {
        client.InviteMemberToDiscussion(discussionId, CopyTexts(userIds, count), listener);
    });
}

void QuitDiscussion(const char* discussionId, PublishAckListener* listener) {
    Post(listener, IsId(discussionId),
         [&](CClient& client) { client.QuitDiscussion(discussionId, listener); });
}

void RemoveMemberFromDiscussion(const char* discussionId, const char* userId, PublishAckListener* listener) {
    // Either id being null or empty refuses the call; the listener is not told which one it was.
    Post(listener, IsId(discussionId) && IsId(userId),
         [&](CClient& client) { client.RemoveMemberFromDiscussion(discussionId, userId, listener); });
}

void GetDiscussionInfo(const char* discussionId, int /*conversationType*/, DiscussionInfoListener* listener) {
    Post(listener, IsId(discussionId),
         [&](CClient& client) { client.GetDiscussionInfo(discussionId, listener); });
}

void RenameDiscussion(const char* discussionId, const char* name, PublishAckListener* listener) {
    Post(listener, IsId(discussionId) && name != nullptr,
         [&](CClient& client) { client.RenameDiscussion(discussionId, name, listener); });
}

void SetDiscussionInviteStatus(const char* discussionId, int status, PublishAckListener* listener) {
    Post(listener, IsId(discussionId),
         [&](CClient& client) { client.SetDiscussionInviteStatus(discussionId, status, listener); });
}

bool RemoveDiscussionMembersLocally(const char* discussionId, const char* userId) {
    // Works on the store alone: no client is needed and the server is not told.
    // RemoveMemberFromDiscussion is the server operation.
    return WithStore(IsId(discussionId) && IsId(userId), false,
                     [&](MessageStore& store) { return store.RemoveDiscussionMember(discussionId, userId); });
}

bool LoadDiscussion(const char* discussionId, int /*conversationType*/, DiscussionRecord& discussion) {
    return WithStore(IsId(discussionId), false,
                     [&](MessageStore& store) { return store.LoadDiscussion(discussionId, discussion); });
}

bool RenameDiscussionLocally(const char* discussionId, const char* name) {
    return WithStore(IsId(discussionId) && name != nullptr, false, [&](MessageStore& store) {
        // The store renames discussions through its group call, with the type kDiscussion naming
        // the kind of record meant.
        return store.RenameGroup(discussionId, conversation::kDiscussion, name);
    });
}

void SyncGroups(const GroupRecord* groups, int count, PublishAckListener* listener) {
    // Unlike the user id lists above, an empty list is refused: count 0 gives 33003 even with a
    // valid pointer.
    Post(listener, groups != nullptr && count >= 1,
         [&](CClient& client) { client.SyncGroups(groups, count, listener); });
}

void JoinGroup(const GroupRecord* group, int count, PublishAckListener* listener) {
    // Only the first record is used, whatever the count; count just has to show that there is one
    // to dereference.
    Post(listener, group != nullptr && count >= 1,
         [&](CClient& client) { client.JoinGroup(*group, listener); });
}

void QuitGroup(const GroupRecord* group, int count, PublishAckListener* listener) {
    // As in JoinGroup, records after the first are ignored.
    Post(listener, group != nullptr && count >= 1,
         [&](CClient& client) { client.QuitGroup(*group, listener); });
}

void JoinChatroom(const char* chatroomId, int conversationType, int messageCount,
                  PublishAckListener* listener, bool keep) {
    Post(listener, IsId(chatroomId), [&](CClient& client) {
        // The two flags before the listener are what separates the joins: false here lifts the
        // limit to existing chatrooms, and keep is the caller's choice.
        client.JoinChatroom(chatroomId, conversationType, messageCount, false, keep, listener);
    });
}

void JoinExistChatroom(const char* chatroomId, int conversationType, int messageCount,
                       PublishAckListener* listener) {
    Post(listener, IsId(chatroomId), [&](CClient& client) {
        // True limits the join to an existing chatroom. keep is fixed to false, so this entry
        // point cannot ask for the stored messages to be kept.
        client.JoinChatroom(chatroomId, conversationType, messageCount, true, false, listener);
    });
}

void QuitChatroom(const char* chatroomId, int conversationType, PublishAckListener* listener) {
    Post(listener, IsId(chatroomId),
         [&](CClient& client) { client.QuitChatroom(chatroomId, conversationType, listener); });
}

void QueryChatroomInfo(const char* chatroomId, int count, int order, ChatroomInfoListener* listener) {
    // A count of 0 is valid here, unlike in the group calls. Orders 0 to 2 pass; -1 or 3 is
    // refused with 33003 before the client is asked.
    Post(listener, IsId(chatroomId) && count >= 0 && order >= 0 && order <= 2,
         [&](CClient& client) { client.QueryChatroomInfo(chatroomId, count, order, listener); });
}

}  // namespace Vexaro
