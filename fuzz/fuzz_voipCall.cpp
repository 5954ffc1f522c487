// Arbitrary bytes as what reaches a voice call from outside: a signalling reply, the
// navigation answer naming the voice-call server, a request as the relay reads it, and a media
// datagram. Nothing may crash; what is read lies within the bytes, and a server or relay read
// is always a dotted IPv4 address with a usable port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kits/MediaPacket.h"
#include "protocol-stack/Voip/VoipDatagram.h"
#include "protocol-stack/Voip/VoipNavigation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto reply = voip::readReply(bytes, 3)) {
        size_t total = 4;
        for (const auto& text : reply->strings) total += text ? text->size() + 2 : 0;
        if (reply->strings.size() != 3 || total > size) std::abort();
    }
    if (const auto strings = voip::readRequestStrings(bytes)) {
        size_t total = 4;
        for (const auto& text : *strings) total += text.size() + 2;
        if (total != size) std::abort();
    }
    if (const auto server = voip::readNavigationReply(bytes)) {
        if (!voip::isDottedIpv4(server->host) || !voip::isUsablePort(server->port)) std::abort();
        if (bytes.substr(0, 5) != "HTTP/") std::abort();
    }
    (void)voip::navigationReplyComplete(bytes);
    if (const auto packet = kits::readMediaPacket(bytes)) {
        if (packet->payload.data() < bytes.data() ||
            packet->payload.data() + packet->payload.size() > bytes.data() + bytes.size())
            std::abort();
        if (voip::isSignalling(bytes)) std::abort();
    }
    return 0;
}
