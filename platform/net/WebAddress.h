#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sockaddr;

namespace net {

// Web addresses as the app reads them itself, never as a page's renderer says they are: through
// curl's URL parser, the one its requests go by. Any thread.

// reference (as a page wrote it in a link, a picture or a sheet) resolved against base, as a
// browser resolves it: blanks around it dropped, tabs and line breaks in it dropped, spaces
// escaped. nullopt unless both read as addresses and the result is http or https.
[[nodiscard]] std::optional<std::string> resolvedWebAddress(const std::string& base,
                                                            const std::string& reference);

// "scheme://host:port" of an address, in lower case and with the scheme's port when it names
// none: two addresses of one origin give the same text. nullopt for what does not read as one.
[[nodiscard]] std::optional<std::string> webOriginOf(const std::string& url);

// The host of an address when it is an IP address written out (an IPv6 one without its
// brackets); nullopt for a name, or for what does not read as an address.
[[nodiscard]] std::optional<std::string> literalHostOf(const std::string& url);

// The parts of a web address (http or https) as curl's parser reads them: the scheme in lower
// case, the host as written (an IPv6 one in brackets), the path (at least "/") and the query
// ("" when none). nullopt for what does not read as a web address.
struct WebAddressParts {
    std::string scheme;
    std::string host;
    std::string path;
    std::string query;
};
[[nodiscard]] std::optional<WebAddressParts> webAddressParts(const std::string& url);

// Whether an IP address is of this machine or of the networks around it, which a page from
// elsewhere must not reach through the app: loopback (127/8, ::1), private (10/8, 172.16/12,
// 192.168/16, fc00::/7), shared by a carrier's NAT (100.64/10), link-local (169.254/16,
// fe80::/10) and unspecified (0/8, ::), an IPv4 address written in IPv6 (::ffff:a.b.c.d) as
// itself. Text that is no IP address is not.
[[nodiscard]] bool isLocalNetworkAddress(std::string_view ip);
// address: of the size its family takes (a sockaddr_in6 for AF_INET6); any family but IPv4 and
// IPv6 (a Unix socket) is of this machine.
[[nodiscard]] bool isLocalNetworkAddress(const sockaddr& address);

}  // namespace net
