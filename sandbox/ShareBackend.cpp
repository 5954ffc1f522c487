// Sharing the app: the texts the app shares itself with, from share.json of the data folder.
#include <nlohmann/json.hpp>

#include "sandbox/DemoData.h"

namespace sandbox {
namespace {

constexpr const char* kShareFile = "share.json";

// MemberContacts/ShareKQXAPP: the title, content and link of share.json as one record; a link
// given as a web file of the data ("Pages/site.html") is that page on this server.
nlohmann::json shareApp(const Context& context) {
    const auto it = context.data.files.find(kShareFile);
    if (it == context.data.files.end() || !it->second.is_object()) return envelope("0", "暂无分享内容");
    const nlohmann::json& texts = it->second;
    nlohmann::json record = nlohmann::json::object();
    for (const char* key : {"title", "content", "url"}) {
        const auto value = texts.find(key);
        record[key] = value != texts.end() && value->is_string() ? value->get<std::string>() : std::string();
    }
    if (const std::string link = record["url"]; !link.empty()) record["url"] = webAddress(context.request, link);
    return envelope("1", "", nlohmann::json::array({record}));
}

constexpr Endpoint kShareEndpoints[] = {
    {"MemberContacts", "ShareKQXAPP", Access::SignedIn, &shareApp},
};

}  // namespace

EndpointTable shareEndpoints() {
    return kShareEndpoints;
}

}  // namespace sandbox
