#include "Classes/Kit/request/KQBackendRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Crypto.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"

namespace {

constexpr char kRequestIdHeader[] = "userId";

std::string backendRootOf(KQService service) {
    switch (service) {
        case KQService::Center:
            return KQCenterServiceURL();
        case KQService::Community:
            return KQCommunityServiceURL();
        case KQService::Home:
            return KQHomeServiceURL();
        case KQService::Contacts:
            return KQContactsServiceURL();
    }
    return KQCenterServiceURL();
}

// The user id a call's request id names: its own userId header's plain value (the login
// sends the typed name there), else the stored account's, else none.
std::string requestIdUser(const KQBackendRequest::Headers& headers) {
    const KQHeaderValue* given = nullptr;
    for (const auto& [field, value] : headers) {
        if (field == kRequestIdHeader) given = &value;
    }
    const bool named = given && !given->absent() &&
                       !(given->kind() == KQHeaderValue::Kind::RequestForm && given->wireForm()->empty());
    if (named) return given->plainText().value_or(std::string());
    if (auto account = KQAccountTool::account()) return account->UserId;
    return {};
}

std::string requestIdFor(const std::string& user) {
    std::string nonce;
    nonce.reserve(32);
    for (char c : base::crypto::uuidString()) {
        if (c != '-') nonce.push_back(c);
    }
    return user.empty() ? nonce.substr(0, 8) + "|" + nonce.substr(8) : user + "|" + nonce;
}

// The keys of the requests that run now, for one request at a time. Main thread in practice;
// the lock makes a call from elsewhere safe all the same.
struct RunningRequestKey {
    std::weak_ptr<const void> owner;
    std::string action;
    std::string record;
};

struct RunningRequests {
    std::mutex mutex;
    std::vector<RunningRequestKey> keys;  // guarded by mutex
};

RunningRequests& runningRequests() {
    static auto* running = new RunningRequests;
    return *running;
}

bool sameRequestOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
}

bool requestKeyRunningLocked(RunningRequests& running, const RunningRequestKey& key) {
    return std::any_of(running.keys.begin(), running.keys.end(), [&](const RunningRequestKey& other) {
        return sameRequestOwner(other.owner, key.owner) && other.action == key.action &&
               other.record == key.record;
    });
}

}  // namespace

std::string KQAnswer::status() const {
    return KQBackendRequest::status(envelope);
}

std::string KQAnswer::message() const {
    return KQBackendRequest::message(envelope);
}

bool KQBackendRequest::isRunningFor(const std::weak_ptr<const void>& owner, std::string_view action,
                                    std::string_view record) {
    auto& running = runningRequests();
    std::lock_guard lock(running.mutex);
    return requestKeyRunningLocked(running, {owner, std::string(action), std::string(record)});
}

bool KQBackendRequest::sendBound(std::weak_ptr<const void> owner, KQRequest request,
                                 std::function<void(const KQAnswer&)> answered) {
    std::shared_ptr<RunningRequestKey> key;
    if (request.oneAtATime) {
        key = std::make_shared<RunningRequestKey>(
            RunningRequestKey{owner, request.action, *request.oneAtATime});
        auto& running = runningRequests();
        std::lock_guard lock(running.mutex);
        if (requestKeyRunningLocked(running, *key)) return false;
        running.keys.push_back(*key);
    }
    auto release = [key] {
        if (!key) return;
        auto& running = runningRequests();
        std::lock_guard lock(running.mutex);
        auto found =
            std::find_if(running.keys.begin(), running.keys.end(), [&](const RunningRequestKey& other) {
                return !other.owner.owner_before(key->owner) && !key->owner.owner_before(other.owner) &&
                       other.action == key->action && other.record == key->record;
            });
        if (found != running.keys.end()) running.keys.erase(found);
    };
    const bool busy = request.busyText.has_value();
    if (busy) KQProgressHUD::showMessage(*request.busyText);
    auto shared = std::make_shared<std::function<void(const KQAnswer&)>>(std::move(answered));
    auto deliver = [shared, release, busy](const KQAnswer& answer) {
        release();
        if (busy) KQProgressHUD::hideHUD();
        (*shared)(answer);
    };
    auto decoded = [deliver, accepted = request.acceptedStatus,
                    asInteger = request.statusReadAsInteger](const nlohmann::json* envelope) {
        const nlohmann::json empty = nlohmann::json::object();
        deliver(KQAnswer{outcomeOf(envelope, accepted, asInteger), envelope ? *envelope : empty});
    };
    auto failed = [deliver] {
        const nlohmann::json empty = nlohmann::json::object();
        deliver(KQAnswer{KQRequestOutcome::NoNetwork, empty});
    };
    if (request.makeParts) {
        base::globalQueue().async([request = std::move(request), decoded, failed, deliver]() mutable {
            auto parts = request.makeParts();
            if (!parts) {
                base::mainQueue().async([deliver] {
                    const nlohmann::json empty = nlohmann::json::object();
                    deliver(KQAnswer{KQRequestOutcome::PartsUnmade, empty});
                });
                return;
            }
            transmit(request.service, request.controller, request.action, request.headers, std::move(parts),
                     decoded, failed);
        });
        return true;
    }
    transmit(request.service, request.controller, request.action, request.headers, std::move(request.parts),
             std::move(decoded), std::move(failed));
    return true;
}

void KQBackendRequest::end(const KQAnswer& answer, const KQRequestEndings& endings) {
    if (endings.hideHUD) KQProgressHUD::hideHUD();
    switch (answer.outcome) {
        case KQRequestOutcome::Accepted:
            if (endings.placeholderHost)
                KQProgressHUD::hideCustomViewNotNetWorkForView(endings.placeholderHost);
            return;
        case KQRequestOutcome::Refused:
            if (endings.showRefusal) KQProgressHUD::showError(answer.message());
            return;
        case KQRequestOutcome::RefusedWithoutMessage:
        case KQRequestOutcome::NoNetwork:
        case KQRequestOutcome::Unreadable:
            // An answer that says nothing is as good as none.
            if (endings.showRefusal) KQProgressHUD::showNotNetWork();
            return;
        case KQRequestOutcome::PartsUnmade:
            if (endings.showRefusal) KQProgressHUD::showError(kPartsUnmadeText);
            return;
    }
}

KQRequestOutcome KQBackendRequest::outcomeOf(const nlohmann::json* envelope, std::string_view acceptedStatus,
                                             bool statusReadAsInteger) {
    if (!envelope) return KQRequestOutcome::Unreadable;
    const std::string given = status(*envelope);
    const bool accepted = statusReadAsInteger
                              ? base::text::intValue(given) == base::text::intValue(acceptedStatus)
                              : given == acceptedStatus;
    if (accepted) return KQRequestOutcome::Accepted;
    return message(*envelope).empty() ? KQRequestOutcome::RefusedWithoutMessage : KQRequestOutcome::Refused;
}

void KQBackendRequest::post(KQService service, std::string_view controller, std::string_view action,
                            const Headers& headers, Answer answer, Failure failure) {
    transmit(
        service, controller, action, headers, std::nullopt,
        [answer = std::move(answer)](const nlohmann::json* envelope) {
            if (answer) answer(envelope ? *envelope : nlohmann::json::object());
        },
        std::move(failure));
}

void KQBackendRequest::transmit(KQService service, std::string_view controller, std::string_view action,
                                const Headers& headers, std::optional<std::vector<net::FilePart>> parts,
                                std::function<void(const nlohmann::json* envelope)> decoded,
                                Failure failure) {
    auto manager = net::RequestManager::manager();
    for (const auto& [field, value] : headers) manager->setValue(value.wireForm(), field);
    // The request id goes on last, replacing the call's own userId, as the backend expects it.
    manager->setValue(Des::encryp(requestIdFor(requestIdUser(headers))), kRequestIdHeader);
    auto decode = [decoded = std::move(decoded)](const net::HttpResponse& response) {
        auto envelope = Des::dealWithData(response.body);
        decoded(envelope ? &*envelope : nullptr);
    };
    auto fail = [failure = std::move(failure)](const net::HttpError&) {
        if (failure) failure();
    };
    const std::string url = KQServiceURL(backendRootOf(service), controller, action);
    if (parts)
        manager->POSTMultipart(url, std::move(*parts), std::move(decode), std::move(fail));
    else
        manager->POST(url, std::move(decode), std::move(fail));
}

void KQBackendRequest::showRefusal(const nlohmann::json& envelope) {
    end(KQAnswer{outcomeOf(&envelope), envelope}, {.hideHUD = false});
}

KQBackendRequest::Headers KQBackendRequest::accountHeaders(const KQAccount* account,
                                                           const std::string& passwordHeader) {
    if (!account) return {{"userId", std::nullopt}, {passwordHeader, std::nullopt}};
    return {{"userId", account->UserId}, {passwordHeader, KQRequestForm(account->passwd)}};
}

std::string KQBackendRequest::status(const nlohmann::json& envelope) {
    return text(envelope, "status");
}

std::string KQBackendRequest::message(const nlohmann::json& envelope) {
    return text(envelope, "message");
}

bool KQBackendRequest::accepted(const nlohmann::json& envelope) {
    return status(envelope) == KQStatus::kAccepted;
}

int KQBackendRequest::count(const nlohmann::json& envelope) {
    return std::atoi(text(envelope, "Count").c_str());
}

nlohmann::json KQBackendRequest::lastUserInfo(const nlohmann::json& envelope) {
    if (!envelope.is_object()) return nlohmann::json::object();
    auto it = envelope.find("userInfo");
    if (it == envelope.end() || !it->is_array() || it->empty() || !it->back().is_object()) {
        return nlohmann::json::object();
    }
    return it->back();
}

std::string KQBackendRequest::text(const nlohmann::json& record, const std::string& key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) return it->dump();
    return {};
}
