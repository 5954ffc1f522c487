/*
 * Writes and reads the datagrams of a call: a fixed 12-byte header followed by a payload.
 * writeKeepAlivePacket() builds on writeMediaPacket() and changes the payload type, which is what
 * lets a receiver tell the two kinds apart. The readers compare whole header bytes, so a datagram
 * with any optional header flag set is refused. No state is kept between calls.
 */
#include "platform/kits/MediaPacket.h"

#include "platform/kits/VoiceCodec.h"

namespace kits {
namespace {

constexpr uint8_t kMediaVersionByte = 0x80;  // version 2, nothing else set
constexpr char kKeepAliveNoiseLevel = 127;   // -127 dBov: silence

// Sends the highest byte first: 0x1234 with bytes = 2 appends 0x12, then 0x34. Bits above the
// requested width are dropped.
void appendMediaBigEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must have checked that at + bytes lies within data, as the index is not tested here.
// The cast to unsigned char keeps a byte such as 0xFF from being sign-extended over the bytes
// already read.
uint32_t readMediaBigEndian(std::string_view data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
    return value;
}

}  // namespace

std::string writeMediaPacket(uint16_t sequence, uint32_t timestamp, uint32_t source,
                             std::string_view payload) {
    std::string datagram;
    datagram.reserve(kMediaHeaderBytes + payload.size());
    datagram.push_back(static_cast<char>(kMediaVersionByte));
    datagram.push_back(static_cast<char>(kMediaPayloadType));
    appendMediaBigEndian(datagram, sequence, 2);
    appendMediaBigEndian(datagram, timestamp, 4);
    appendMediaBigEndian(datagram, source, 4);
    datagram.append(payload);
    return datagram;
}

std::string writeKeepAlivePacket(uint16_t sequence, uint32_t timestamp, uint32_t source) {
    std::string datagram =
        writeMediaPacket(sequence, timestamp, source, std::string_view(&kKeepAliveNoiseLevel, 1));
    // Byte 1 is the payload type, which writeMediaPacket() has set to the speech value.
    datagram[1] = static_cast<char>(kKeepAlivePayloadType);
    return datagram;
}

bool isKeepAlivePacket(std::string_view datagram) {
    return datagram.size() == kMediaHeaderBytes + 1 &&
           static_cast<unsigned char>(datagram[0]) == kMediaVersionByte &&
           static_cast<unsigned char>(datagram[1]) == kKeepAlivePayloadType;
}

std::optional<MediaPacket> readMediaPacket(std::string_view datagram) {
    // A bare header is refused too, and the fixed offsets read below, up to byte 11, are in range
    // from here on.
    if (datagram.size() <= kMediaHeaderBytes) return std::nullopt;
    if (static_cast<unsigned char>(datagram[0]) != kMediaVersionByte ||
        static_cast<unsigned char>(datagram[1]) != kMediaPayloadType)
        return std::nullopt;
    MediaPacket packet;
    packet.sequence = static_cast<uint16_t>(readMediaBigEndian(datagram, 2, 2));
    packet.timestamp = readMediaBigEndian(datagram, 4, 4);
    packet.source = readMediaBigEndian(datagram, 8, 4);
    // A view and not a copy, so the packet may be used only while the datagram's storage lives.
    packet.payload = datagram.substr(kMediaHeaderBytes);
    if (!isVoiceCodecPacket(packet.payload)) return std::nullopt;
    return packet;
}

}  // namespace kits
