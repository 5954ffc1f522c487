/*
 * Builds and reads the byte layout of the signalling datagrams, and checks the addresses and ports
 * that peers name. The encoder and both readers rely on the same length-prefixed string layout, so
 * a change to one must be matched in the others. The readers check each length against the bytes
 * at hand before copying, and nothing here keeps state between calls.
 */
#include "protocol-stack/Voip/VoipDatagram.h"

#include <arpa/inet.h>

#include <charconv>

namespace voip {

std::string encodeRequest(const std::vector<std::string_view>& strings) {
    std::string datagram;
    datagram.reserve(2048);
    datagram.append(4, '\0');
    for (const auto text : strings) {
        // Longer strings cannot be told; the requests carry ids and keys of a few bytes.
        const auto length = static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF));
        // High byte first: "abc" goes out as 00 03 61 62 63. The append below uses the same capped
        // length, so prefix and bytes agree even for a cut string.
        datagram.push_back(static_cast<char>(length >> 8));
        datagram.push_back(static_cast<char>(length & 0xFF));
        datagram.append(text.substr(0, length));
    }
    return datagram;
}

bool isSignalling(std::string_view datagram) {
    // The explicit length 4 is needed because a view built from the literal alone would end at its
    // first zero byte.
    return datagram.size() >= 4 && datagram.substr(0, 4) == std::string_view("\0\0\0\0", 4);
}

namespace {

// The caller must have checked that at + 1 is within bytes. The casts stop a signed char from
// spreading its sign into the result: 01 2C reads as 300.
uint16_t datagramLengthAt(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) |
                                 static_cast<uint8_t>(bytes[at + 1]));
}

}  // namespace

std::optional<VoipReply> readReply(std::string_view datagram, size_t stringCount) {
    // Cutting comes first, so a wanted string that runs over the capacity makes the whole reply
    // unusable.
    const auto bytes = datagram.substr(0, kReplyCapacity);
    if (bytes.size() < 4) return std::nullopt;
    VoipReply reply;
    reply.status = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 24) |
                                        (static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 16) |
                                        (static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 8) |
                                        static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])));
    size_t at = 4;
    for (size_t i = 0; i < stringCount; ++i) {
        // The position stays put here, so every later string is absent too and a returned reply
        // still has stringCount entries. A single leftover byte also counts as no room.
        if (at + 2 > bytes.size()) {
            reply.strings.emplace_back();
            continue;
        }
        const size_t length = datagramLengthAt(bytes, at);
        at += 2;
        if (length == 0) {
            reply.strings.emplace_back();
            continue;
        }
        if (at + length > bytes.size()) return std::nullopt;
        reply.strings.emplace_back(std::string(bytes.substr(at, length)));
        at += length;
    }
    return reply;
}

std::optional<std::vector<std::string>> readRequestStrings(std::string_view datagram) {
    if (!isSignalling(datagram)) return std::nullopt;
    std::vector<std::string> strings;
    size_t at = 4;
    while (at < datagram.size()) {
        // Stricter than readReply: one stray byte at the end rejects the request, and a length of
        // 0 gives an empty string instead of an absent one.
        if (at + 2 > datagram.size()) return std::nullopt;
        const size_t length = datagramLengthAt(datagram, at);
        at += 2;
        if (at + length > datagram.size()) return std::nullopt;
        strings.emplace_back(datagram.substr(at, length));
        at += length;
    }
    return strings;
}

bool isDottedIpv4(std::string_view address) {
    if (address.empty() || address.size() > 15) return false;
    const std::string text(address);
    in_addr parsed{};
    return ::inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

bool isUsablePort(long long port) {
    return port >= 1 && port <= 65535;
}

std::optional<int> portFromText(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    // from_chars stops quietly at the first non-digit, so "80a" is caught only by comparing end.
    // It also takes a minus sign, which the range check then refuses, as it does "99999".
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || !isUsablePort(value))
        return std::nullopt;
    return value;
}

}  // namespace voip
