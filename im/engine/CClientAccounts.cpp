// The engine client's account-level operations: blacklist, push notification settings,
// public services, user information and user data.
#include "im/engine/BlacklistCommands.h"
#include "im/engine/CClient.h"
#include "im/engine/ConversationType.h"
#include "im/engine/PublicServiceCommands.h"
#include "im/engine/PushSettingCommands.h"
#include "im/engine/UserCommands.h"

namespace Vexaro {

// Start gives the command its own lifetime, and the command may already be destroyed when Start
// returns. That is why the pointer is not kept and nothing here deletes it; the other operations
// below follow the same pattern.
void CClient::AddToBlacklist(const std::string& userId, PublishAckListener* listener) {
    Start(new CAddBlacklistCommand(userId, listener));
}

void CClient::RemoveFromBlacklist(const std::string& userId, PublishAckListener* listener) {
    Start(new CRemoveBlacklistCommand(userId, listener));
}

void CClient::GetBlacklistStatus(const std::string& userId, BizAckListener* listener) {
    Start(new CBlacklistStatusCommand(userId, listener));
}

void CClient::GetBlacklist(BlacklistInfoListener* listener) {
    Start(new CBlacklistInfoCommand(listener));
}

void CClient::SetConversationNotificationStatus(const std::string& targetId, int conversationType,
                                                bool blocked, BizAckListener* listener) {
    // The same command class serves both setting and asking; the last argument, true here, marks
    // the call that changes the setting.
    Start(new CBlockPushCommand(targetId, conversationType, blocked, listener, true));
}

void CClient::GetConversationNotificationStatus(const std::string& targetId, int conversationType,
                                                BizAckListener* listener) {
    // The caller has no blocked value to give, so false fills that place; the last argument is
    // what tells this request from the one above.
    Start(new CBlockPushCommand(targetId, conversationType, false, listener, false));
}

void CClient::SetNotificationQuietHours(const std::string& startTime, int spanMinutes,
                                        PublishAckListener* listener) {
    Start(new CAddPushSettingCommand(startTime, spanMinutes, listener));
}

void CClient::RemoveNotificationQuietHours(PublishAckListener* listener) {
    Start(new CRemovePushSettingCommand(listener));
}

void CClient::GetNotificationQuietHours(PushSettingListener* listener) {
    Start(new CQueryPushSettingCommand(listener));
}

void CClient::SubscribePublicService(const std::string& serviceId, int type, int follow,
                                     PublishAckListener* listener) {
    // Following and unfollowing share one command, told apart by the follow value, which is passed
    // on unchanged.
    Start(new CSubscribeCommand(serviceId, type, follow, listener));
}

void CClient::SearchPublicService(const std::string& key, int type, int searchType,
                                  AccountListener* listener) {
    Start(new CSearchAccountCommand(key, type, searchType, listener));
}

void CClient::GetUserInfo(const std::string& userId, UserInfoListener* listener) {
    // The conversation type is fixed to private here, since a user id is looked up rather than a
    // group or a service.
    Start(new CUserInfoCommand(userId, conversation::kPrivate, listener));
}

void CClient::SetUserData(const std::string& text, PublishAckListener* listener) {
    Start(new CUploadUserDataCommand(text, listener));
}

void CClient::GetUserData(CreateDiscussionListener* listener) {
    // The answer comes back through the listener type that CreateInviteDiscussion also takes; no
    // discussion is involved in this call.
    Start(new CDownloadUserDataCommand(listener));
}

void CClient::UploadUserInfo(const std::string& name, const std::string& data, int mode,
                             TokenListener* listener) {
    // Both modes answer through the same TokenListener, so the caller must remember which mode it
    // asked for.
    Start(new CUploadUserInfoCommand(name, data, mode, listener));
}

}  // namespace Vexaro
