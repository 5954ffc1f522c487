/*
 * Checks relay addresses as 32-bit host-order numbers, so that block tests and equality do not
 * depend on text. Text that is not a dotted IPv4 address makes both public checks answer false.
 */
#include "protocol-stack/Voip/VoipRelayTrust.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "protocol-stack/Voip/VoipDatagram.h"

namespace voip {
namespace {

std::optional<uint32_t> relayHostOrder(std::string_view address) {
    if (!isDottedIpv4(address)) return std::nullopt;
    const std::string text(address);
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
    return ntohl(parsed.s_addr);
}

bool inRelayBlock(uint32_t address, uint32_t block, int prefix) {
    const uint32_t mask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
    return (address & mask) == (block & mask);
}

}  // namespace

bool isLocalNetworkAddress(std::string_view address) {
    const auto host = relayHostOrder(address);
    if (!host) return false;
    return inRelayBlock(*host, 0x7F000000, 8) ||   // 127.0.0.0/8
           inRelayBlock(*host, 0xA9FE0000, 16) ||  // 169.254.0.0/16
           inRelayBlock(*host, 0x0A000000, 8) ||   // 10.0.0.0/8
           inRelayBlock(*host, 0xAC100000, 12) ||  // 172.16.0.0/12
           inRelayBlock(*host, 0xC0A80000, 16) ||  // 192.168.0.0/16
           inRelayBlock(*host, 0x00000000, 8);     // 0.0.0.0/8
}

bool isTrustedRelay(std::string_view relay, std::string_view serverHost,
                    const std::vector<std::string>& announced) {
    const auto relayHost = relayHostOrder(relay);
    const auto server = relayHostOrder(serverHost);
    if (!relayHost || !server) return false;
    // An announced entry that does not parse yields nullopt, which cannot equal the parsed relay.
    const bool named = *relayHost == *server ||
                       std::any_of(announced.begin(), announced.end(),
                                   [&](const auto& known) { return relayHostOrder(known) == relayHost; });
    return named && (!isLocalNetworkAddress(relay) || isLocalNetworkAddress(serverHost));
}

}  // namespace voip
