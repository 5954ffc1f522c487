#include "Classes/Kit/request/KQBackendRequest.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/net/HttpClient.h"

namespace {

std::string rootOf(KQService service) {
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

}  // namespace

void KQBackendRequest::post(KQService service, std::string_view controller, std::string_view action,
                            const Headers& headers, Answer answer, Failure failure) {
    send(service, controller, action, headers, std::nullopt, std::move(answer), std::move(failure));
}

void KQBackendRequest::postMultipart(KQService service, std::string_view controller, std::string_view action,
                                     const Headers& headers, std::vector<net::FilePart> parts, Answer answer,
                                     Failure failure) {
    send(service, controller, action, headers, std::move(parts), std::move(answer), std::move(failure));
}

void KQBackendRequest::send(KQService service, std::string_view controller, std::string_view action,
                            const Headers& headers, std::optional<std::vector<net::FilePart>> parts, Answer answer,
                            Failure failure) {
    auto manager = net::RequestManager::manager();
    for (const auto& [field, value] : headers) manager->setValue(value, field);
    auto decode = [answer = std::move(answer)](const net::HttpResponse& response) {
        auto decoded = Des::dealWithData(response.body);
        if (answer) answer(decoded ? *decoded : nlohmann::json::object());
    };
    auto fail = [failure = std::move(failure)](const net::HttpError&) {
        if (failure) failure();
    };
    const std::string url = KQServiceURL(rootOf(service), controller, action);
    if (parts)
        manager->POSTMultipart(url, std::move(*parts), std::move(decode), std::move(fail));
    else
        manager->POST(url, std::move(decode), std::move(fail));
}

void KQBackendRequest::postShowingProgress(KQService service, std::string_view controller,
                                           std::string_view action, const Headers& headers,
                                           const std::string& busyText, Answer accepted,
                                           std::function<void()> ended) {
    KQProgressHUD::showMessage(busyText);
    post(
        service, controller, action, headers,
        [accepted = std::move(accepted), ended](const nlohmann::json& answer) {
            KQProgressHUD::hideHUD();
            if (ended) ended();
            if (status(answer) != "1") {
                showRefusal(answer);
                return;
            }
            if (accepted) accepted(answer);
        },
        [ended] {
            KQProgressHUD::hideHUD();
            if (ended) ended();
            KQProgressHUD::showNotNetWork();
        });
}

void KQBackendRequest::showRefusal(const nlohmann::json& envelope) {
    // An answer that says nothing (or did not decode) is as good as none.
    const std::string text = message(envelope);
    if (text.empty())
        KQProgressHUD::showNotNetWork();
    else
        KQProgressHUD::showError(text);
}

KQBackendRequest::Headers KQBackendRequest::accountHeaders(const KQAccount* account,
                                                           const std::string& passwordHeader) {
    if (!account) return {{"userId", std::nullopt}, {passwordHeader, std::nullopt}};
    return {{"userId", Des::encryp(account->UserId)}, {passwordHeader, account->passwd}};
}

std::optional<std::string> KQBackendRequest::requestForm(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return Des::encryp(*text);
}

std::string KQBackendRequest::status(const nlohmann::json& envelope) {
    return text(envelope, "status");
}

std::string KQBackendRequest::message(const nlohmann::json& envelope) {
    return text(envelope, "message");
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
