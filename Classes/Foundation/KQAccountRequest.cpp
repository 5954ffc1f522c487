/*
 * Posts account calls and reads their answers. The body is decoded before the answer callback sees
 * it, and the other methods pick fields from the resulting JSON. They give an empty string or an
 * empty object when a field is absent or of an unsuitable type, so callers need no checks of their
 * own.
 */
#include "Classes/Foundation/KQAccountRequest.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQServiceURL.h"
#include "Classes/Foundation/NSString+Des.h"
#include "platform/net/HttpClient.h"

void KQAccountRequest::post(const std::string& controller, const std::string& action, const Headers& headers,
                            Answer answer, Failure failure) {
    auto manager = net::RequestManager::manager();
    // The headers are set before POST so that this request carries them.
    for (const auto& [field, value] : headers) manager->setValue(value, field);
    manager->POST(
        KQServiceURL(KQCenterServiceURL(), controller, action),
        [answer = std::move(answer)](const net::HttpResponse& response) {
            auto decoded = Des::dealWithData(response.body);
            // A body that can't be decoded still reaches the answer callback, as {}, for which
            // status gives an empty string.
            answer(decoded ? *decoded : nlohmann::json::object());
        },
        [failure = std::move(failure)](const net::HttpError&) { failure(); });
}

std::string KQAccountRequest::status(const nlohmann::json& envelope) {
    return text(envelope, "status");
}

std::string KQAccountRequest::message(const nlohmann::json& envelope) {
    return text(envelope, "message");
}

nlohmann::json KQAccountRequest::lastUserInfo(const nlohmann::json& envelope) {
    if (!envelope.is_object()) return nlohmann::json::object();
    auto it = envelope.find("userInfo");
    // The order matters: back() needs a non-empty array. Of several records the last one is taken.
    if (it == envelope.end() || !it->is_array() || it->empty() || !it->back().is_object()) {
        return nlohmann::json::object();
    }
    return it->back();
}

std::string KQAccountRequest::text(const nlohmann::json& record, const std::string& key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    if (it == record.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Integers become plain digits, so 1 and "1" read the same. A fraction such as 1.5 goes
    // through dump, while booleans, null, arrays and objects give an empty string.
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number()) return it->dump();
    return {};
}
