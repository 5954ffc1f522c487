#pragma once

#include <string>
#include <string_view>

namespace net {

// The names reserved for examples (example.com, example.net, example.org and the names under
// them, and the top-level name "example") never lead to a real host, so the demo world names
// its companies' sites, its fair's and its news service's under them. The setting
// "net.exampleHostsRoot" names the server that answers for all of them (the sandbox's
// "http://127.0.0.1:18080/sites"): every request to such a host leaves for
// <root>/<host><path>?<query> instead, whatever its scheme and port. Nothing real is ever
// diverted: no other name is touched, and without the setting the request leaves as it is.

// Whether host (as a URL gives it, in any letter case) is one of those names.
[[nodiscard]] bool isExampleHost(std::string_view host);

// Where a request to url goes: routed to root when its host is an example name and root is not
// empty; url itself otherwise (and for what does not read as an http or https URL).
[[nodiscard]] std::string routedExampleUrl(const std::string& url, const std::string& root);

// The same with the root of the setting "net.exampleHostsRoot". Thread-safe.
[[nodiscard]] std::string routedExampleUrl(const std::string& url);

}  // namespace net
