// Arbitrary bytes as the media datagrams a call's relay forwards: each datagram is one length
// byte and that many bytes. Nothing may crash or read outside a datagram; what reads as a
// media packet writes back to the same bytes, and the jitter buffer it goes into gives one
// whole frame at every playout tick, whatever the sequence numbers and payloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kits/JitterBuffer.h"
#include "platform/kits/MediaPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    kits::JitterBuffer buffer;
    for (size_t at = 0; at < input.size();) {
        const size_t length = static_cast<unsigned char>(input[at]);
        const std::string_view datagram = input.substr(at + 1, length);
        at += 1 + length;
        const std::optional<kits::MediaPacket> packet = kits::readMediaPacket(datagram);
        if (packet) {
            if (kits::writeMediaPacket(packet->sequence, packet->timestamp, packet->source,
                                       packet->payload) != datagram)
                std::abort();
            (void)buffer.put(packet->sequence, packet->payload);
        }
        if (buffer.next().size() != kits::kVoiceCodecFrameSamples) std::abort();
    }
    return 0;
}
