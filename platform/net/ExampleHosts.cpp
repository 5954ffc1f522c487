#include "platform/net/ExampleHosts.h"

#include <curl/curl.h>

#include <array>
#include <cctype>

#include "platform/base/Settings.h"

namespace net {
namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A part of a parsed URL, "" when it has none.
std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(url, which, &text, 0) == CURLUE_OK && text) out = text;
    curl_free(text);
    return out;
}

// The host in lower case, without the final dot that may end a full name ("example.com.").
std::string hostName(std::string_view host) {
    std::string name = lowered(host);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

}  // namespace

bool isExampleHost(std::string_view host) {
    const std::string name = hostName(host);
    constexpr std::array<std::string_view, 3> kSecondLevel = {"example.com", "example.net", "example.org"};
    for (std::string_view reserved : kSecondLevel)
        if (name == reserved || name.ends_with("." + std::string(reserved))) return true;
    return name == "example" || name.ends_with(".example");
}

std::string routedExampleUrl(const std::string& url, const std::string& root) {
    if (root.empty()) return url;
    CURLU* parsed = curl_url();
    if (!parsed) return url;
    std::string routed = url;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        const std::string scheme = lowered(part(parsed, CURLUPART_SCHEME));
        const std::string host = part(parsed, CURLUPART_HOST);
        if ((scheme == "http" || scheme == "https") && isExampleHost(host)) {
            std::string path = part(parsed, CURLUPART_PATH);
            if (path.empty() || path.front() != '/') path.insert(0, "/");
            const std::string query = part(parsed, CURLUPART_QUERY);
            std::string base = root;
            while (!base.empty() && base.back() == '/') base.pop_back();
            routed = base + "/" + hostName(host) + path + (query.empty() ? "" : "?" + query);
        }
    }
    curl_url_cleanup(parsed);
    return routed;
}

std::string routedExampleUrl(const std::string& url) {
    return routedExampleUrl(url, base::Settings::string("net.exampleHostsRoot"));
}

}  // namespace net
