/*
 * Computes the parts of a packet's frame: header byte, length bytes, checksum and masked body.
 */
#include "im/engine/VmtpFraming.h"

namespace Vexaro {

RemainingLength EncodeRemainingLength(uint64_t value) {
    RemainingLength encoded;
    // Runs at least once, so 0 still gives one byte. 300 gives 0xAC 0x02: the low seven bits 0x2C
    // with bit 7 set, then 2.
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value > 0) byte |= 0x80;
        encoded.bytes[encoded.count++] = byte;
    } while (value > 0);
    return encoded;
}

uint8_t HeaderChecksum(uint8_t header, const uint8_t* lengthBytes, size_t count) {
    uint8_t checksum = header;
    for (size_t i = 0; i < count; ++i) checksum ^= lengthBytes[i];
    return checksum;
}

uint8_t FixedHeader(VmtpType type, int qos) {
    // PUBLISH with QoS 1 gives 0x32.
    const int written = (qos >= 0 && qos < 4) ? qos : 0;
    return static_cast<uint8_t>(((type & 0x0F) << 4) | ((written & 0x03) << 1));
}

void MaskBody(uint8_t* bytes, size_t count, const EngineSettings::BodyMask& mask) {
    for (size_t i = 0; i < count; ++i) bytes[i] ^= mask[i % mask.size()];
}

void MaskBody(uint8_t* bytes, size_t count) {
    MaskBody(bytes, count, EngineSettings::GetBodyMask());
}

}  // namespace Vexaro
