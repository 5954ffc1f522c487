/*
 * Recognises hosts under the reserved example names and rewrites their URLs to sit below a
 * configured root, leaving other URLs, or all when the root is empty, unchanged.
 */
#include "platform/net/ExampleHosts.h"

#include <array>

#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/net/WebAddress.h"

namespace net {
namespace {

// The host in lower case, without the final dot that may end a full name ("example.com.").
std::string hostName(std::string_view host) {
    std::string name = base::text::toLower(std::string(host));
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
    const auto parts = webAddressParts(url);
    if (!parts || !isExampleHost(parts->host)) return url;
    std::string base = root;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // With root "/srv/", host "Example.com.", path "/a" and query "q=1", this gives
    // "/srv/example.com/a?q=1"; the scheme is not carried over.
    return base + "/" + hostName(parts->host) + parts->path + (parts->query.empty() ? "" : "?" + parts->query);
}

std::string routedExampleUrl(const std::string& url) {
    return routedExampleUrl(url, base::Settings::string("net.exampleHostsRoot"));
}

}  // namespace net
