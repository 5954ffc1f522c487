#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The datagrams of the voice-call signalling, all integers big-endian.
//
// Request: four zero bytes, then each string as its unsigned 16-bit length and its bytes (an
// empty string is a length of 0 and no bytes). Reply: a signed 32-bit status, then strings
// written the same way. Media datagrams share the call's port and never start with four zero
// bytes, which is how the two are told apart.
namespace voip {

// The most of a reply that is read; the rest of a longer datagram is cut off.
inline constexpr size_t kReplyCapacity = 1024;

[[nodiscard]] std::string encodeRequest(const std::vector<std::string_view>& strings);

// Whether the bytes are signalling (four zero bytes first) rather than media.
[[nodiscard]] bool isSignalling(std::string_view datagram);

struct VoipReply {
    int32_t status = 0;
    // One entry per string asked for; nullopt when absent (a length of 0, or no room left for
    // the string to begin).
    std::vector<std::optional<std::string>> strings;
};

// Reads the status and up to `stringCount` strings of at most kReplyCapacity bytes. nullopt
// when the reply cannot be used: shorter than its status, or a string whose length runs past
// the received bytes.
[[nodiscard]] std::optional<VoipReply> readReply(std::string_view datagram, size_t stringCount);

// The strings of a request (after its four zero bytes), as the server reads them: nullopt for a
// datagram that is not signalling or whose lengths run past its end.
[[nodiscard]] std::optional<std::vector<std::string>> readRequestStrings(std::string_view datagram);

// A dotted IPv4 address ("1.2.3.4"), the only kind of address a peer may name.
[[nodiscard]] bool isDottedIpv4(std::string_view address);
// A port as a number: 1 to 65535.
[[nodiscard]] bool isUsablePort(long long port);
// A port as decimal text without sign, space or anything after it: its value, else nullopt.
[[nodiscard]] std::optional<int> portFromText(std::string_view text);

}  // namespace voip
