#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "im/engine/EngineSettings.h"

// The wire format of the messaging protocol: one fixed header byte (type in bits 7-4,
// duplicate flag in bit 3, QoS in bits 2-1), a checksum byte, the body length in 7-bit
// groups (least significant first, bit 7 set on all but the last byte) and the masked
// body.
namespace Vexaro {

enum VmtpType : uint8_t {
    CONNECT = 1,
    CONNACK = 2,
    PUBLISH = 3,
    PUBACK = 4,
    QUERY = 5,
    QUERYACK = 6,
    QUERYCON = 7,
    PINGREQ = 12,
    PINGRESP = 13,
    DISCONNECT = 14,
};

// The largest body this side accepts from the peer.
inline constexpr uint32_t kMaxRemainingLength = 16 * 1024 * 1024;
// PINGREQ has no body and is sent as these bytes, without a packet object.
inline constexpr std::array<uint8_t, 3> kPingRequest = {0xC0, 0xC0, 0x00};

// Length bytes needed for kMaxRemainingLength; a longer length field is corrupt.
inline constexpr size_t kMaxRemainingLengthBytes = 4;

struct RemainingLength {
    std::array<uint8_t, 10> bytes{};
    size_t count = 0;
};

// Writes as many bytes as the value needs.
[[nodiscard]] RemainingLength EncodeRemainingLength(uint64_t value);

// XOR of the header byte and every remaining-length byte.
[[nodiscard]] uint8_t HeaderChecksum(uint8_t header, const uint8_t* lengthBytes, size_t count);

// The fixed header byte of an outgoing packet: never the duplicate flag; a QoS of 4 or
// more is written as 0.
[[nodiscard]] uint8_t FixedHeader(VmtpType type, int qos);

// XOR of byte i with byte (i mod 8) of the mask; applying it twice restores the bytes.
void MaskBody(uint8_t* bytes, size_t count, const EngineSettings::BodyMask& mask);
// The same with the configured mask.
void MaskBody(uint8_t* bytes, size_t count);

}  // namespace Vexaro
