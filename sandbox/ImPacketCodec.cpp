/*
 * Turns messaging frames into bytes and back, and reads the fields inside their bodies. A frame is
 * a header byte, a check byte, a length of one to five bytes, and a body masked by XOR. The
 * decoder unmasks each body it hands out, so the body parsers work on plain bytes. Those parsers
 * read fields in wire order through a reader whose failure sticks, so they test it once after a
 * run of reads. Both ends need the same mask: the check byte doesn't cover the body, so a wrong
 * mask goes unnoticed here.
 */
#include "sandbox/ImPacketCodec.h"

#include <nettle/md5.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "sandbox/BackendText.h"

namespace sandbox {
namespace {

// XOR undoes itself, so the same call masks and unmasks. The mask index restarts at 0 with each
// body, so frames don't depend on one another.
void applyMask(std::string& body, const ImMask& mask) {
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(static_cast<uint8_t>(body[i]) ^ mask[i % 8]);
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

ImMask defaultImMask() {
    return {0x5A, 0x3C, 0x96, 0xE1, 0x2B, 0x7D, 0xC4, 0x18};
}

// Takes exactly 16 hex digits, high digit first: "1F" gives 1 * 16 + 15 = 31.
std::optional<ImMask> parseImMask(std::string_view hex) {
    if (hex.size() != 16) return std::nullopt;
    ImMask mask{};
    for (size_t i = 0; i < 8; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        mask[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return mask;
}

ImMask imMaskFromSettings(const std::string& settingsPath) {
    std::ifstream file(settingsPath);
    if (!file) return defaultImMask();
    // With exceptions off, malformed JSON gives a discarded value, which is no object and so ends
    // in the default mask.
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object()) return defaultImMask();
    // The dot is part of one top-level key, not a path into a nested object.
    const auto found = json.find("vexaro.bodyMask");
    if (found == json.end() || !found->is_string()) return defaultImMask();
    return parseImMask(found->get<std::string>()).value_or(defaultImMask());
}

// The type goes into the top four bits, duplicate into bit 3 and qos into bits 1 and 2: type 3
// with qos 1 gives 0x32.
std::string encodeImFrame(const ImFrame& frame, const ImMask& mask) {
    const uint8_t header =
        static_cast<uint8_t>((frame.type << 4) | (frame.duplicate ? 0x08 : 0) | ((frame.qos & 3) << 1));
    std::string lengthBytes;
    uint64_t length = frame.body.size();
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
    // An empty body still writes one zero byte.
    do {
        uint8_t byte = length & 0x7F;
        length >>= 7;
        if (length != 0) byte |= 0x80;
        lengthBytes.push_back(static_cast<char>(byte));
    } while (length != 0);
    uint8_t check = header;
    for (char byte : lengthBytes) check ^= static_cast<uint8_t>(byte);
    std::string body = frame.body;
    applyMask(body, mask);
    std::string out;
    out.push_back(static_cast<char>(header));
    out.push_back(static_cast<char>(check));
    out += lengthBytes;
    out += body;
    return out;
}

// NeedMore and Corrupt leave the buffer and `frame` untouched, so a partial frame is parsed again
// from its header on the next call.
ImFrameDecoder::Result ImFrameDecoder::next(ImFrame& frame) {
    if (buffer_.size() < 3) return Result::NeedMore;
    const uint8_t header = static_cast<uint8_t>(buffer_[0]);
    uint8_t check = header;
    uint64_t length = 0;
    size_t position = 2;
    int shift = 0;
    while (true) {
        if (position >= buffer_.size()) return Result::NeedMore;
        const uint8_t byte = static_cast<uint8_t>(buffer_[position++]);
        check ^= byte;
        length |= static_cast<uint64_t>(byte & 0x7F) << shift;
        shift += 7;
        if ((byte & 0x80) == 0) break;
        // A fifth length byte is accepted only if it ends the length.
        if (shift > 28) return Result::Corrupt;
    }
    // Tested before waiting for the body, so a bad length can't keep the caller waiting for bytes.
    if (check != static_cast<uint8_t>(buffer_[1]) || length > kMaxBody) return Result::Corrupt;
    if (buffer_.size() - position < length) return Result::NeedMore;
    frame.type = header >> 4;
    frame.duplicate = (header & 0x08) != 0;
    frame.qos = (header >> 1) & 3;
    frame.body = buffer_.substr(position, length);
    applyMask(frame.body, mask_);
    buffer_.erase(0, position + length);
    return Result::Frame;
}

ImBodyWriter& ImBodyWriter::u8(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}
ImBodyWriter& ImBodyWriter::u16(uint16_t value) {
    bytes_.push_back(static_cast<char>(value >> 8));
    bytes_.push_back(static_cast<char>(value & 0xFF));
    return *this;
}
ImBodyWriter& ImBodyWriter::u32(uint32_t value) {
    u16(static_cast<uint16_t>(value >> 16));
    return u16(static_cast<uint16_t>(value & 0xFFFF));
}
// The length prefix has 16 bits, so anything past 65535 bytes is cut off.
ImBodyWriter& ImBodyWriter::text(std::string_view value) {
    const size_t count = std::min<size_t>(value.size(), 0xFFFF);
    u16(static_cast<uint16_t>(count));
    bytes_.append(value.substr(0, count));
    return *this;
}
ImBodyWriter& ImBodyWriter::raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

bool ImBodyReader::need(size_t count) {
    if (remaining() < count) {
        failed_ = true;
        // Moving to the end makes later non-empty reads fail too, giving zeros or empty text.
        position_ = body_.size();
        return false;
    }
    return true;
}
uint8_t ImBodyReader::u8() {
    if (!need(1)) return 0;
    return static_cast<uint8_t>(body_[position_++]);
}
uint16_t ImBodyReader::u16() {
    if (!need(2)) return 0;
    // The casts to unsigned keep a byte of 0x80 or more from sign-extending over the other half.
    const uint16_t value = static_cast<uint16_t>((static_cast<uint8_t>(body_[position_]) << 8) |
                                                 static_cast<uint8_t>(body_[position_ + 1]));
    position_ += 2;
    return value;
}
uint16_t ImBodyReader::u16LittleEndian() {
    const uint16_t value = u16();
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}
uint32_t ImBodyReader::u32() {
    const uint32_t high = u16();
    return (high << 16) | u16();
}
std::string ImBodyReader::text() {
    const uint16_t count = u16();
    if (!need(count)) return {};
    std::string value(body_.substr(position_, count));
    position_ += count;
    return value;
}
std::string ImBodyReader::rest() {
    std::string value(body_.substr(position_));
    position_ = body_.size();
    return value;
}
void ImBodyReader::skip(size_t count) {
    if (need(count)) position_ += count;
}

std::optional<ImConnect> parseImConnect(std::string_view body) {
    ImBodyReader reader(body);
    ImConnect connect;
    connect.protocolName = reader.text();
    connect.level = reader.u8();
    connect.flags = reader.u8();
    connect.keepAlive = reader.u16LittleEndian();
    connect.clientId = reader.text();
    // The flags decide which optional fields are present; reading an absent one would shift all
    // that follow.
    if (connect.flags & 0x04) {
        connect.willTopic = reader.text();
        connect.willMessage = reader.text();
    }
    if (connect.flags & 0x80) connect.userName = reader.text();
    if (connect.flags & 0x40) connect.password = reader.text();
    if (reader.failed()) return std::nullopt;
    return connect;
}

std::string imCheckField(std::string body) {
    if (body.size() < 8) return {};
    // The field can't cover itself, so it counts as zeros; hence the copy of the body. The result
    // is characters 16 to 23 of the digest's hex text.
    for (size_t i = 0; i < 8; ++i) body[i] = 0;
    return md5Hex(std::string_view(body).substr(0, body.size() - 8)).substr(16, 8);
}

std::optional<ImRequest> parseImRequest(std::string_view body) {
    ImBodyReader reader(body);
    ImRequest request;
    reader.skip(8);
    request.topic = reader.text();
    request.targetId = reader.text();
    request.messageId = reader.u16();
    // Tested before rest(), which takes whatever remains, even nothing. Success also means the
    // body has the eight bytes compared below.
    if (reader.failed()) return std::nullopt;
    request.payload = reader.rest();
    // A mismatch is only recorded; the caller decides what to do with it.
    request.checkValid = imCheckField(std::string(body)) == body.substr(0, 8);
    return request;
}

}  // namespace sandbox
