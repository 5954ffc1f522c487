#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which media relay an invitation may name. The invitation comes from the other party, who
// could name any host (its own server, a machine on the callee's network, the callee's own
// loopback): the callee's acceptance and then its audio would go there.
namespace voip {

// Loopback (127/8), link-local (169.254/16), private (10/8, 172.16/12, 192.168/16) and the
// unspecified 0/8: addresses that name a machine of one's own network only.
[[nodiscard]] bool isLocalNetworkAddress(std::string_view address);

// Whether an invitation's relay may be used: it is the voice-call server's host (the one
// navigation named), or a relay that server named in a call reply (`announced`); and a local
// network address only when the server's host is one itself (a sandbox on this machine).
[[nodiscard]] bool isTrustedRelay(std::string_view relay, std::string_view serverHost,
                                  const std::vector<std::string>& announced);

}  // namespace voip
