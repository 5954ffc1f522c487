#include "im/engine/CVmtpPackage.h"

#include "platform/base/Crypto.h"

namespace Vexaro {

namespace {

constexpr size_t kCheckFieldSize = 8;
// The check field carries these characters of the body's hexadecimal digest.
constexpr size_t kCheckDigestOffset = 16;

}  // namespace

CVmtpPackage::CVmtpPackage(VmtpType type, int qos) {
    packet_.AppendByte(FixedHeader(type, qos));
}

void CVmtpPackage::Finish(PacketBuffer& body) {
    body.Mask();
    const RemainingLength length = EncodeRemainingLength(body.Size());
    packet_.AppendByte(HeaderChecksum(packet_.Data()[0], length.bytes.data(), length.count));
    packet_.AppendBytes(length.bytes.data(), length.count);
    packet_.AppendBytes(body.Data(), body.Size());
}

void CVmtpPackage::AppendCheckedBody(PacketBuffer& body, uint16_t messageId, const void* payload,
                                     size_t length, std::string_view topic, std::string_view targetId) {
    const uint8_t zeros[kCheckFieldSize] = {};
    body.AppendBytes(zeros, kCheckFieldSize);
    body.AppendString(topic);
    body.AppendString(targetId);
    body.AppendU16(messageId);
    body.AppendBytes(payload, length);
    // The digest covers the body with the check field zeroed, up to but not including
    // its last 8 bytes (the body always holds at least the check field and 6 more).
    const std::string_view covered(reinterpret_cast<const char*>(body.Data()), body.Size() - kCheckFieldSize);
    const std::string digest = base::crypto::md5Hex(covered);
    (void)body.Overwrite(0, digest.data() + kCheckDigestOffset, kCheckFieldSize);
}

}  // namespace Vexaro
