/*
 * Builds the queries for syncing, joining and quitting groups and carries their results into the
 * store. Sync can make two round trips with one command object: phase_ selects the request in
 * Execute and decides in Complete whether to go on or finish. Join and quit need one query each
 * and change the store in Apply.
 */
#include "im/engine/GroupCommands.h"

#include <algorithm>

#include "im/engine/ConversationType.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Payload.h"
#include "im/engine/PublishAckListener.h"

namespace Vexaro {
namespace {

// MD5 (lower-case hex) of the ids of groups sorted ascending, joined without separators.
std::string Digest(const std::vector<GroupRecord>& sortedGroups) {
    // Order matters: ids "a" and "b1" hash as "ab1", in reverse as "b1a". A group listed twice is
    // hashed twice.
    Md5 md5;
    for (const GroupRecord& group : sortedGroups) md5.Update(group.groupId.data(), group.groupId.size());
    return md5.HexDigest();
}

}  // namespace

CSyncGroupCommand::CSyncGroupCommand(const GroupRecord* groups, int count, PublishAckListener* listener)
    : listener_(listener) {
    if (groups != nullptr && count > 0) groups_.assign(groups, groups + count);
    // Byte order, as the server digests the ids.
    std::sort(groups_.begin(), groups_.end(),
              [](const GroupRecord& a, const GroupRecord& b) { return a.groupId < b.groupId; });
}

void CSyncGroupCommand::Execute() {
    if (phase_ == kDigest) {
        Payload request = NewPayload("GetUserInfoOutput");
        // The digest travels in the userName field.
        request.SetString("userId", UserId()).SetString("userName", Digest(groups_));
        Query("uGcmpr", "", &request);
        return;
    }
    Payload request = NewPayload("GroupInput");
    // Here userId and userName carry the group's id and name.
    for (const GroupRecord& group : groups_)
        request.AddChild("groupInfo")
            .SetString("userId", group.groupId)
            .SetString("userName", group.groupName);
    Query("pGrps", "", &request);
}

void CSyncGroupCommand::Decode() {
    // Only the digest answer is decoded; for the full list the status alone counts.
    if (phase_ != kDigest) return;
    Payload answer = NewPayload("GroupHashOutput");
    // An answer without payload reads as "changed": the full list follows.
    if (ReadAnswer(answer)) unchanged_ = answer.Has("result") && answer.GetInt("result") == 0;
}

void CSyncGroupCommand::Complete() {
    const int status = Result();
    if (phase_ == kDigest && status == 0 && !unchanged_) {
        // The phase must change before Execute, which picks its request by it. The command stays
        // alive and the listener hears nothing until the second answer.
        phase_ = kFullList;
        Execute();
        return;
    }
    // Finishing in the digest phase, whether unchanged or failed, leaves the stored groups alone.
    if (phase_ == kFullList && status == 0) Store().SyncGroups(groups_);
    FinishWith(listener_, status, "", 0);
}

CJoinGroupCommand::CJoinGroupCommand(GroupRecord group, PublishAckListener* listener)
    : CAckQueryCommand(listener), group_(std::move(group)) {}

void CJoinGroupCommand::Execute() {
    Payload request = NewPayload("GroupInput");
    // The group id goes out as the query's target, so the one groupInfo entry is left blank.
    request.AddChild("groupInfo").SetString("userId", "").SetString("userName", "");
    Query("joinGrp", group_.groupId, &request);
}

void CJoinGroupCommand::Apply() {
    (void)Store().JoinGroup(group_);
}

CQuitGroupCommand::CQuitGroupCommand(GroupRecord group, PublishAckListener* listener)
    : CAckQueryCommand(listener), group_(std::move(group)) {}

void CQuitGroupCommand::Execute() {
    // The target id alone names the group to leave.
    Query("exitGrp", group_.groupId, nullptr);
}

void CQuitGroupCommand::Apply() {
    (void)Store().DeleteGroup(group_.groupId, conversation::kGroup);
}

}  // namespace Vexaro
