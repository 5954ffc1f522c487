/*
 * Passes account, blacklist, notification and public service calls to the engine client or to the
 * local store. Server operations go through Post, which picks the refusal code and otherwise runs
 * the lambda before it returns; that is why the lambdas can capture the arguments by reference.
 * Store reads go through WithStore and answer with their return value instead of a listener. Each
 * function adds only its own argument test, and these differ in whether an empty id is accepted.
 */
#include "im/engine/EntryPointsAccounts.h"

#include "im/engine/AccountListener.h"
#include "im/engine/BlacklistInfoListener.h"
#include "im/engine/ConversationType.h"
#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/EntryPointChecks.h"
#include "im/engine/PushSettingListener.h"
#include "im/engine/UserInfoListener.h"

namespace Vexaro {

using EntryPointChecks::IsId;
using EntryPointChecks::Post;
using EntryPointChecks::WithStore;

namespace {

// In minutes, 23 hours 59 minutes: 23 * 60 + 59 = 1439, one short of a full day.
constexpr int kLongestQuietHours = 1439;

}  // namespace

void GetUserInfo(const char* userId, UserInfoListener* listener) {
    // Only null is refused; an empty id goes on to the client.
    Post(listener, userId != nullptr, [&](CClient& client) { client.GetUserInfo(userId, listener); });
}

bool LoadUserInfo(const char* userId, int32_t category, UserRecord& record) {
    // Both ends of the category range are accepted. The test runs before the store is asked, so a
    // category outside it gives false and leaves record alone.
    return WithStore(userId != nullptr && category >= conversation::kFirst && category <= conversation::kLast,
                     false, [&](MessageStore& store) { return store.LoadUser(userId, category, record); });
}

void AddToBlacklist(const char* userId, PublishAckListener* listener) {
    Post(listener, userId != nullptr, [&](CClient& client) { client.AddToBlacklist(userId, listener); });
}

void RemoveFromBlacklist(const char* userId, PublishAckListener* listener) {
    Post(listener, userId != nullptr, [&](CClient& client) { client.RemoveFromBlacklist(userId, listener); });
}

void GetBlacklistStatus(const char* userId, BizAckListener* listener) {
    Post(listener, userId != nullptr, [&](CClient& client) { client.GetBlacklistStatus(userId, listener); });
}

void GetBlacklist(BlacklistInfoListener* listener) {
    // There is no argument to test, so the only refusal left is 33001 for a missing client.
    Post(listener, true, [&](CClient& client) { client.GetBlacklist(listener); });
}

void SetConversationNotificationStatus(const char* targetId, int32_t conversationType, bool blocked,
                                       BizAckListener* listener) {
    Post(listener, targetId != nullptr, [&](CClient& client) {
        client.SetConversationNotificationStatus(targetId, conversationType, blocked, listener);
    });
}

void GetConversationNotificationStatus(const char* targetId, int32_t conversationType,
                                       BizAckListener* listener) {
    // Stricter than the setter above, which lets an empty target id through: here it is refused
    // with 33003.
    Post(listener, IsId(targetId), [&](CClient& client) {
        // Chatroom notifications are never blocked on the server.
        if (conversationType == conversation::kChatroom) {
            // This answer comes from inside the operation, so a chatroom query still needs a valid
            // id and a client. It reaches the listener on the caller's thread, before the function
            // returns.
            listener->OnComplete(0, 0);
            // Without this return the client would be asked as well and the listener could be
            // answered twice.
            return;
        }
        client.GetConversationNotificationStatus(targetId, conversationType, listener);
    });
}

bool LoadConversationNotificationStatus(const char* targetId, int32_t conversationType, int32_t& status) {
    return WithStore(targetId != nullptr, false, [&](MessageStore& store) {
        return store.GetNotificationStatus(targetId, conversationType, status);
    });
}

void SetNotificationQuietHours(const char* startTime, int spanMinutes, PublishAckListener* listener) {
    // Spans of 1 and 1439 pass, 0 and 1440 are refused with 33003. Only the presence of startTime
    // is tested here, not its form.
    Post(listener, startTime != nullptr && spanMinutes >= 1 && spanMinutes <= kLongestQuietHours,
         [&](CClient& client) { client.SetNotificationQuietHours(startTime, spanMinutes, listener); });
}

void RemoveNotificationQuietHours(PublishAckListener* listener) {
    Post(listener, true, [&](CClient& client) { client.RemoveNotificationQuietHours(listener); });
}

void GetNotificationQuietHours(PushSettingListener* listener) {
    Post(listener, true, [&](CClient& client) { client.GetNotificationQuietHours(listener); });
}

void SubscribePublicService(const char* serviceId, int32_t conversationType, int follow,
                            PublishAckListener* listener) {
    // A conversation type that is not a public service counts as a bad argument and gives 33003,
    // even when a client exists.
    Post(listener, serviceId != nullptr && conversation::IsPublicService(conversationType),
         [&](CClient& client) {
             client.SubscribePublicService(serviceId, conversationType, follow, listener);
         });
}

bool GetPublicServiceList(std::unique_ptr<AccountRecord[]>& records, int& count) {
    // False can mean a store that is not open or a false from the query itself; the caller cannot
    // tell them apart.
    return WithStore(true, false,
                     [&](MessageStore& store) { return store.GetPublicServiceList(records, count); });
}

void SearchPublicService(const char* keyword, int type, int searchType, AccountListener* listener) {
    Post(listener, keyword != nullptr,
         [&](CClient& client) { client.SearchPublicService(keyword, type, searchType, listener); });
}

void SetUserData(const char* text, PublishAckListener* listener) {
    // Without a text there is nothing to keep: refused rather than read through a null.
    Post(listener, text != nullptr, [&](CClient& client) { client.SetUserData(text, listener); });
}

void GetUserData(CreateDiscussionListener* listener) {
    Post(listener, true, [&](CClient& client) { client.GetUserData(listener); });
}

void UploadUserInfo(const char* name, const char* data, int mode, TokenListener* listener) {
    // Both texts are required whatever the mode, so a mode 0 call also needs a data text that is
    // not null, though it may be empty.
    Post(listener, name != nullptr && data != nullptr,
         [&](CClient& client) { client.UploadUserInfo(name, data, mode, listener); });
}

}  // namespace Vexaro
