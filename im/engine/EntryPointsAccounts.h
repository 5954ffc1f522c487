#pragma once

#include <cstdint>
#include <memory>

// Entry points for users, blacklist, notification settings, public services and user data.
// Server operations report once through their listener, on the connection thread; a null
// listener makes the call do nothing, and a refused call reports at once on the caller's
// thread: 33003 for a missing or out-of-range argument, 33001 without a client. Store reads
// answer at once and give false without a required argument or an open store, leaving their
// out-parameters as they were.
namespace Vexaro {

class AccountListener;
class BizAckListener;
class BlacklistInfoListener;
class CreateDiscussionListener;
class PublishAckListener;
class PushSettingListener;
class TokenListener;
class UserInfoListener;
struct AccountRecord;
struct UserRecord;

// Name and portrait of a user from the server, stored as a private-conversation user.
void GetUserInfo(const char* userId, UserInfoListener* listener);
// The stored user (or public service) of a category 1 to 8.
bool LoadUserInfo(const char* userId, int32_t category, UserRecord& record);

void AddToBlacklist(const char* userId, PublishAckListener* listener);
void RemoveFromBlacklist(const char* userId, PublishAckListener* listener);
// (0, 101) when the user is on the blacklist, (0, 0) when not.
void GetBlacklistStatus(const char* userId, BizAckListener* listener);
// The listed user ids joined by "\n".
void GetBlacklist(BlacklistInfoListener* listener);

// Blocks (or unblocks) push notifications of a conversation: (status, 100) blocked,
// (status, 0) not; the value is also stored.
void SetConversationNotificationStatus(const char* targetId, int32_t conversationType, bool blocked,
                                       BizAckListener* listener);
// Asks the server; a chatroom (type 4) answers (0, 0) at once. The target id must not be empty.
void GetConversationNotificationStatus(const char* targetId, int32_t conversationType,
                                       BizAckListener* listener);
// The stored block value (100 blocked, 0 not).
bool LoadConversationNotificationStatus(const char* targetId, int32_t conversationType, int32_t& status);

// Daily quiet hours from startTime ("HH:mm:ss") for spanMinutes, 1 to 1439.
void SetNotificationQuietHours(const char* startTime, int spanMinutes, PublishAckListener* listener);
void RemoveNotificationQuietHours(PublishAckListener* listener);
// ("", 0) when no quiet hours are set.
void GetNotificationQuietHours(PushSettingListener* listener);

// Follows (follow not 0) or unfollows a public service of type 7 or 8.
void SubscribePublicService(const char* serviceId, int32_t conversationType, int follow,
                            PublishAckListener* listener);
// The followed public services; the array belongs to the caller.
bool GetPublicServiceList(std::unique_ptr<AccountRecord[]>& records, int& count);
// type 0 all, 1 type 7 only, 2 type 8 only.
void SearchPublicService(const char* keyword, int type, int searchType, AccountListener* listener);

// The user's free-form data text kept on the server.
void SetUserData(const char* text, PublishAckListener* listener);
void GetUserData(CreateDiscussionListener* listener);
// mode 0 asks for a sign-on token for the name; any other mode uploads name and data. The
// listener gets the status and the server's text.
void UploadUserInfo(const char* name, const char* data, int mode, TokenListener* listener);

}  // namespace Vexaro
