#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kits {

// A call's media datagram: a 12-byte RTP-style header (version 2, no padding, extension or
// contributing sources, no marker, payload type kMediaPayloadType; sequence, timestamp and
// source id big-endian) and one voice codec packet of one frame. The first byte (0x80) tells
// it from a signalling datagram on the same port, which begins with four zero bytes.
inline constexpr size_t kMediaHeaderBytes = 12;
inline constexpr uint8_t kMediaPayloadType = 111;

struct MediaPacket {
    uint16_t sequence = 0;
    uint32_t timestamp = 0;    // in samples of the codec's rate
    uint32_t source = 0;       // the sender's id (SSRC)
    std::string_view payload;  // points into the datagram read
};

[[nodiscard]] std::string writeMediaPacket(uint16_t sequence, uint32_t timestamp, uint32_t source,
                                           std::string_view payload);
// nullopt for anything but such a datagram holding one well-formed 20-ms codec packet.
[[nodiscard]] std::optional<MediaPacket> readMediaPacket(std::string_view datagram);

// A keep-alive: the same header with payload type kKeepAlivePayloadType (comfort noise) and
// one byte, the noise level 127 (silence). A party that says nothing (not answered yet, muted)
// sends one now and then, so that the relay keeps its way to the party and the far side knows
// the call still lives. It carries no speech and takes no place in the sequence of speech.
inline constexpr uint8_t kKeepAlivePayloadType = 13;
[[nodiscard]] std::string writeKeepAlivePacket(uint16_t sequence, uint32_t timestamp, uint32_t source);
[[nodiscard]] bool isKeepAlivePacket(std::string_view datagram);

}  // namespace kits
