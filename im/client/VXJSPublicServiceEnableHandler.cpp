/*
 * Decides whether a page gets a token for the user, and obtains it. getToken starts from the
 * stored decision: allowed goes straight to the upload, refused to an error, and with none the
 * data source says whether the consent page is needed. getUserDetailInfoAndUploadForCallbackId
 * then chains two asynchronous steps, fetching the user's details and uploading them, and answers
 * with the token the upload returns. The callback id travels by value through every step, while
 * the stored decisions are shared by all handlers under one lock.
 */
#include "im/client/VXJSPublicServiceEnableHandler.h"

#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "im/client/VXIMInternalClient.h"
#include "im/client/VXPublicServiceDataSource.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Queue.h"
#include "platform/base/UserDefaults.h"

namespace {

// Neither value may be 0, which storedDecision returns for "no decision" and getToken takes as the
// cue to ask.
constexpr long kAllowed = 1;
constexpr long kRefused = 2;

// Decisions are read, merged and written back from whatever thread a completion comes on.
std::mutex& decisionsLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

long VXJSPublicServiceEnableHandler::storedDecision(const std::string& authorizationKey) {
    std::lock_guard<std::mutex> guard(decisionsLock());
    const auto decisions = base::UserDefaults::standard().objectForKey(kAuthorizationDictionaryKey);
    // A missing dictionary, a stored value of another type and an entry that is no number all
    // count as undecided.
    if (!decisions || !decisions->is_object()) return 0;
    const auto found = decisions->find(authorizationKey);
    if (found == decisions->end() || !found->is_number()) return 0;
    return found->get<long>();
}

void VXJSPublicServiceEnableHandler::storeDecision(const std::string& authorizationKey, long decision) {
    // The lock spans reading, merging and writing. Without it two completions could start from the
    // same old dictionary, and the later write would lose the earlier one's entry.
    std::lock_guard<std::mutex> guard(decisionsLock());
    auto& defaults = base::UserDefaults::standard();
    auto decisions = defaults.objectForKey(kAuthorizationDictionaryKey);
    // Stored data that is no dictionary is replaced by a new one holding just this entry.
    nlohmann::json merged = decisions && decisions->is_object() ? *decisions : nlohmann::json::object();
    merged[authorizationKey] = decision;
    defaults.setObject(merged, kAuthorizationDictionaryKey);
    defaults.synchronize();
}

std::string VXJSPublicServiceEnableHandler::authorizationKey() const {
    auto delegate = delegate_.lock();
    if (!delegate) return {};
    // Type 7 with the id "abc" gives "7abc". Once the delegate is gone the key is empty.
    return std::to_string(delegate->getPublicServiceType()) + delegate->getPublicServiceId();
}

std::string VXJSPublicServiceEnableHandler::consentKey(const std::string& serviceKey,
                                                       const std::string& origin) {
    // An origin holds no "@" (originOf drops user information), so the last one splits the key.
    return serviceKey + "@" + origin;
}

long VXJSPublicServiceEnableHandler::decision() const {
    const std::string service = authorizationKey();
    // Any non-zero decision for the origin wins, so a refusal stored there outranks an older
    // approval of the service as a whole.
    if (const long stored = storedDecision(consentKey(service, origin_))) return stored;
    return configuredOrigin_ ? storedDecision(service) : 0;
}

void VXJSPublicServiceEnableHandler::answer(const std::string& callbackId, const nlohmann::ordered_json& result) {
    if (auto delegate = delegate_.lock()) delegate->sendResultEventWithCallbackId(callbackId, result, true);
}

void VXJSPublicServiceEnableHandler::answerError(const std::string& callbackId) {
    answer(callbackId, nlohmann::ordered_json{{"status", "error"}});
}

void VXJSPublicServiceEnableHandler::getToken(const std::string& callbackId) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // Built now and captured by the steps below, because the delegate may be gone when the user
    // decides and authorizationKey would then return an empty text.
    const std::string key = consentKey(authorizationKey(), origin_);
    const long stored = decision();
    if (stored == kAllowed) {
        getUserDetailInfoAndUploadForCallbackId(callbackId);
        return;
    }
    // Whatever is neither 0 nor 1 counts as refused. This answer carries a code and a text, unlike
    // the bare error sent right after the user refuses.
    if (stored != 0) {
        answer(callbackId, nlohmann::ordered_json{{"status", "error"},
                                                  {"data", {{"code", -1}, {"msg", kRefusedText}}}});
        return;
    }
    auto dataSource = VXIMInternalClient::sharedVXIMInternalClient().publicServiceDataSource();
    auto asker = std::dynamic_pointer_cast<VXPublicServiceAuthorizationDataSource>(dataSource);
    // The cast also yields null when there is no data source at all; the method called here checks
    // for that again and answers with an error.
    if (!asker) {
        getUserDetailInfoAndUploadForCallbackId(callbackId);
        return;
    }
    std::weak_ptr<VXJSPublicServiceEnableHandler> weakSelf = weak_from_this();
    asker->isNeedAuthorizationForPublicServiceType(
        delegate->getPublicServiceType(), delegate->getPublicServiceId(), delegate->getPublicServiceName(),
        [weakSelf, callbackId, key](bool needed) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Nothing is stored in this case, so the data source is asked again at the next call.
            if (!needed) {
                self->getUserDetailInfoAndUploadForCallbackId(callbackId);
                return;
            }
            // The consent page is a screen: it is presented on the main thread.
            base::mainQueue().async([weakSelf, callbackId, key] {
                auto self = weakSelf.lock();
                auto delegate = self ? self->delegate_.lock() : nullptr;
                if (!delegate) return;
                delegate->presentAuthorizationViewControllerWithResult([weakSelf, callbackId, key](bool granted) {
                    // Stored before the handler is checked, so the user's choice is kept even when
                    // the handler has been replaced and no answer goes out.
                    storeDecision(key, granted ? kAllowed : kRefused);
                    auto self = weakSelf.lock();
                    if (!self) return;
                    if (granted)
                        self->getUserDetailInfoAndUploadForCallbackId(callbackId);
                    else
                        self->answerError(callbackId);
                });
            });
        });
}

void VXJSPublicServiceEnableHandler::getUserDetailInfoAndUploadForCallbackId(const std::string& callbackId) {
    auto& internal = VXIMInternalClient::sharedVXIMInternalClient();
    auto dataSource = internal.publicServiceDataSource();
    if (!dataSource) {
        // Without a data source there are no details to hand over; the page must not wait.
        answerError(callbackId);
        return;
    }
    // Taken before the asynchronous steps, while the delegate is more likely to be alive. The
    // origin is not part of it.
    const std::string name = authorizationKey();
    std::weak_ptr<VXJSPublicServiceEnableHandler> weakSelf = weak_from_this();
    dataSource->getCurrentUserDetailInfoWithCompletion(
        [weakSelf, callbackId, name](const std::shared_ptr<VXDetailUserInfo>& info) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Missing details and details that give no JSON text end in the same error.
            const auto details = info ? info->jsonString() : std::nullopt;
            if (!details) {
                self->answerError(callbackId);
                return;
            }
            VXIMInternalClient::sharedVXIMInternalClient().uploadUserInfoWithName(
                name, *details,
                [weakSelf, callbackId](const std::string& token) {
                    auto self = weakSelf.lock();
                    if (!self) return;
                    // An empty token is treated as a failure, so the page does not receive
                    // "success" without a token.
                    if (token.empty()) {
                        self->answerError(callbackId);
                        return;
                    }
                    self->answer(callbackId,
                                 nlohmann::ordered_json{{"status", "success"}, {"data", {{"token", token}}}});
                },
                [weakSelf, callbackId](int code, const std::string&) {
                    // Only the code is logged; the message is ignored, and the page gets the bare
                    // error.
                    std::fprintf(stderr, "public-service page: user info upload failed (%d)\n", code);
                    if (auto self = weakSelf.lock()) self->answerError(callbackId);
                });
        });
}
