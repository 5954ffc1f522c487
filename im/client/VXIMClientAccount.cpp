// The facade's account-level services: blacklist, notification settings and quiet hours, public
// services, the user's profile and data. Server operations hand their handlers to a one-shot
// adapter; store reads answer on the caller's thread.

#include "im/client/VXEngineRecords.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXOperationAdapters.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserData.h"
#include "im/engine/AccountRecord.h"
#include "im/engine/EntryPointsAccounts.h"
#include "im/engine/UserRecord.h"

namespace {

// The engine's "no stored value" mark for a notification status read.
constexpr int32_t kNotStored = -100;
// The account kinds of a public-service search.
constexpr int kAllServices = 0, kAppPublicServices = 1, kPublicServices = 2;

// Maps a conversation type to the account kind the engine's search takes. A type without a case
// falls to kAllServices, so an unexpected value widens the search instead of failing it.
int searchAccountType(unsigned publicServiceType) {
    switch (publicServiceType) {
        case VXConversationTypeAppPublicService:
            return kAppPublicServices;
        case VXConversationTypePublicService:
            return kPublicServices;
        default:
            return kAllServices;
    }
}

}  // namespace

// --- Blacklist

void VXIMClient::addToBlacklist(const std::string& userId, OperationSuccess success, ErrorHandler error) {
    // An empty id returns before an adapter is made or the engine is called, so neither handler
    // runs. A caller that waits for an answer has to rule out an empty id first.
    if (userId.empty()) return;
    Vexaro::AddToBlacklist(userId.c_str(), new VXBlackListOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::removeFromBlacklist(const std::string& userId, OperationSuccess success, ErrorHandler error) {
    if (userId.empty()) return;
    Vexaro::RemoveFromBlacklist(userId.c_str(),
                                new VXBlackListOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::getBlacklistStatus(const std::string& userId, std::function<void(int status)> success,
                                    ErrorHandler error) {
    if (userId.empty()) return;
    Vexaro::GetBlacklistStatus(userId.c_str(), new VXBlackListStatusListener(std::move(success), std::move(error)));
}

void VXIMClient::getBlacklist(std::function<void(const std::optional<std::vector<std::string>>& userIds)> success,
                              ErrorHandler error) {
    Vexaro::GetBlacklist(new VXBlacklistInfoListener(std::move(success), std::move(error)));
}

// --- Notification settings

void VXIMClient::getConversationNotificationStatus(VXConversationType conversationType, const std::string& targetId,
                                                   std::function<void(int status)> success, ErrorHandler error) {
    if (targetId.empty()) return;
    // The adapter is made before the store is read because both ways out use it: a stored value
    // goes to its OnComplete here, otherwise the engine gets it. Only one of the two may happen,
    // since the adapter is one-shot.
    auto* listener = new VXStatusAckListener(std::move(success), std::move(error));
    // Starts at the mark, so a read that succeeds but leaves the mark in place still goes to the
    // server. A found 0 passes both tests, as 0 is not -100, and is handed on as a real status.
    int32_t stored = kNotStored;
    // A read that finds no row gives false (and may still write 0): only a found value counts.
    if (Vexaro::LoadConversationNotificationStatus(targetId.c_str(), static_cast<int32_t>(conversationType),
                                                   stored) &&
        stored != kNotStored) {
        // Known already: answered here, without asking the server.
        listener->OnComplete(0, stored);
        // Without this return the engine would be given an adapter that has already answered.
        return;
    }
    Vexaro::GetConversationNotificationStatus(targetId.c_str(), static_cast<int32_t>(conversationType), listener);
}

void VXIMClient::setConversationNotificationStatus(VXConversationType conversationType, const std::string& targetId,
                                                   bool isBlocked, std::function<void(int status)> success,
                                                   ErrorHandler error) {
    if (targetId.empty()) return;
    Vexaro::SetConversationNotificationStatus(targetId.c_str(), static_cast<int32_t>(conversationType), isBlocked,
                                              new VXStatusAckListener(std::move(success), std::move(error)));
}

void VXIMClient::setNotificationQuietHours(const std::string& startTime, int spanMins, OperationSuccess success,
                                           ErrorHandler error) {
    // There is no format or range check here: startTime and spanMins reach the engine just as the
    // caller gave them.
    Vexaro::SetNotificationQuietHours(
        startTime.c_str(), spanMins,
        new VXPublishAckPushSettiongOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::removeNotificationQuietHours(OperationSuccess success, ErrorHandler error) {
    Vexaro::RemoveNotificationQuietHours(
        new VXPublishAckPushSettiongOperationListener(std::move(success), std::move(error)));
}

void VXIMClient::getNotificationQuietHours(QuietHoursSuccess success, ErrorHandler error) {
    Vexaro::GetNotificationQuietHours(new VXPushSettingOperationListener(std::move(success), std::move(error)));
}

// --- Public services

void VXIMClient::searchPublicService(int searchType, const std::string& searchKey,
                                     std::function<void(const PublicServiceList& found)> success,
                                     ErrorHandler error) {
    // The same engine call as in searchPublicServiceByType, with the kind fixed to all services.
    // The kind comes before searchType; both are ints, so a swap would compile unnoticed.
    Vexaro::SearchPublicService(searchKey.c_str(), kAllServices, searchType,
                                new VXPublicServiceSearchListener(std::move(success), std::move(error)));
}

void VXIMClient::searchPublicServiceByType(unsigned publicServiceType, int searchType, const std::string& searchKey,
                                           std::function<void(const PublicServiceList& found)> success,
                                           ErrorHandler error) {
    Vexaro::SearchPublicService(searchKey.c_str(), searchAccountType(publicServiceType), searchType,
                                new VXPublicServiceSearchListener(std::move(success), std::move(error)));
}

void VXIMClient::subscribePublicService(unsigned publicServiceType, const std::string& publicServiceId,
                                        OperationSuccess success, ErrorHandler error) {
    // One engine call serves both directions: the 1 here subscribes, and the 0 in
    // unsubscribePublicService takes the subscription back.
    Vexaro::SubscribePublicService(publicServiceId.c_str(), static_cast<int32_t>(publicServiceType), 1,
                                   new VXPublicServiceSubscribeListener(std::move(success), std::move(error)));
}

void VXIMClient::unsubscribePublicService(unsigned publicServiceType, const std::string& publicServiceId,
                                          OperationSuccess success, ErrorHandler error) {
    Vexaro::SubscribePublicService(publicServiceId.c_str(), static_cast<int32_t>(publicServiceType), 0,
                                   new VXPublicServiceSubscribeListener(std::move(success), std::move(error)));
}

std::shared_ptr<VXPublicServiceProfile> VXIMClient::getPublicServiceProfile(unsigned publicServiceType,
                                                                            const std::string& publicServiceId) const {
    Vexaro::UserRecord record;
    // A public service is read from the store as a user record, looked up by id and type together.
    // When the read gives false the record is not used and the caller gets nullptr, which the
    // handler overload below turns into an error.
    if (!Vexaro::LoadUserInfo(publicServiceId.c_str(), static_cast<int32_t>(publicServiceType), record))
        return nullptr;
    return VXPublicServiceProfileWithRecord(record);
}

void VXIMClient::getPublicServiceProfile(
    const std::string& publicServiceId, unsigned conversationType,
    const std::function<void(const std::shared_ptr<VXPublicServiceProfile>&)>& onSuccess,
    const ErrorHandler& onError) const {
    // Wraps the overload above, whose arguments come in the opposite order: type first, then id.
    // The handlers run on the caller's thread before this returns, and either of them may be
    // empty.
    if (auto profile = getPublicServiceProfile(conversationType, publicServiceId)) {
        if (onSuccess) onSuccess(profile);
    } else if (onError) {
        // The code is 0 because no server answer stands behind a failed store read. A handler must
        // take the call itself as the failure and not test the code for non-zero.
        onError(0);
    }
}

std::optional<VXIMClient::PublicServiceList> VXIMClient::getPublicServiceList() const {
    std::unique_ptr<Vexaro::AccountRecord[]> records;
    int count = 0;
    // A failed read gives nullopt, while a read that finds nothing gives an empty list, so callers
    // can tell the two apart.
    if (!Vexaro::GetPublicServiceList(records, count)) return std::nullopt;
    PublicServiceList services;
    // A negative count would turn into a huge size_t and make reserve throw, so it is taken as 0.
    // With a count of -1 the loop body never runs and the result is an empty list.
    services.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) services.push_back(VXPublicServiceProfileWithRecord(records[i]));
    return services;
}

// --- User profile and data

void VXIMClient::getUserInfo(const std::string& userId,
                             std::function<void(const std::shared_ptr<VXUserInfo>&)> success, ErrorHandler error) {
    if (userId.empty()) return;
    Vexaro::GetUserInfo(userId.c_str(), new VXUserInfoOutputListener(std::move(success), std::move(error)));
}

void VXIMClient::uploadUserInfoWithName(const std::string& name, const std::string& data,
                                        std::function<void(const std::string& token)> success,
                                        std::function<void(int errorCode, const std::string& text)> error) {
    Vexaro::UploadUserInfo(name.c_str(), data.c_str(), 1,
                           new VXUploadUserInfoResultListener(std::move(success), std::move(error)));
}

void VXIMClient::getUserData(std::function<void(const std::shared_ptr<VXUserData>&)> success, ErrorHandler error) {
    Vexaro::GetUserData(new VXGetUserDataListener(std::move(success), std::move(error)));
}

void VXIMClient::syncUserData(const std::shared_ptr<VXUserData>& userData, OperationSuccess success,
                              ErrorHandler error) {
    // A null pointer is dropped here because encode() is called through it next; neither handler
    // hears of it.
    if (!userData) return;
    // The pointer from c_str() is sure to hold only until this statement ends, so the encoding is
    // done inside the call and the pointer is not kept here.
    Vexaro::SetUserData(userData->encode().c_str(),
                        new VXSetUserDataListener(std::move(success), std::move(error)));
}
