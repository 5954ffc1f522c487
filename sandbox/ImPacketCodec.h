#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The messaging service's side of the publish/query protocol, written from the wire format
// alone: a header byte (type in the high four bits, duplicate flag 0x08, QoS in bits 2-1),
// a check byte (the header XOR every length byte), the body length in 7-bit groups with the
// least significant group first, and the body XOR-ed with an 8-byte mask.
namespace sandbox {

using ImMask = std::array<uint8_t, 8>;

namespace im {
inline constexpr uint8_t kConnect = 1, kConnAck = 2, kPublish = 3, kPubAck = 4, kQuery = 5, kQueryAck = 6,
                         kQueryCon = 7, kPingReq = 12, kPingResp = 13, kDisconnect = 14;
}  // namespace im

// The mask of the app's default settings ("vexaro.bodyMask").
[[nodiscard]] ImMask defaultImMask();
// Exactly 16 hexadecimal digits, else nullopt.
[[nodiscard]] std::optional<ImMask> parseImMask(std::string_view hex);
// "vexaro.bodyMask" of a settings file; the default mask when the file or key is missing or bad.
[[nodiscard]] ImMask imMaskFromSettings(const std::string& settingsPath);

struct ImFrame {
    uint8_t type = 0;
    bool duplicate = false;
    uint8_t qos = 0;
    // Unmasked.
    std::string body;
};

// The complete bytes of a frame, body masked.
[[nodiscard]] std::string encodeImFrame(const ImFrame& frame, const ImMask& mask);

// Cuts a received byte stream into frames.
class ImFrameDecoder {
  public:
    enum class Result { Frame, NeedMore, Corrupt };
    static constexpr uint64_t kMaxBody = 16 * 1024 * 1024;

    explicit ImFrameDecoder(const ImMask& mask) : mask_(mask) {}
    void feed(const char* bytes, size_t count) { buffer_.append(bytes, count); }
    // Corrupt (bad check byte or length) leaves the buffer as it is: the caller drops the peer.
    Result next(ImFrame& frame);

  private:
    ImMask mask_;
    std::string buffer_;
};

// Body values: big-endian integers; a text is a 16-bit byte count and the bytes.
class ImBodyWriter {
  public:
    ImBodyWriter& u8(uint8_t value);
    ImBodyWriter& u16(uint16_t value);
    ImBodyWriter& u32(uint32_t value);
    ImBodyWriter& text(std::string_view value);
    ImBodyWriter& raw(std::string_view bytes);
    [[nodiscard]] const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Reads a body; any read past the end sets failed() and yields 0 or "".
class ImBodyReader {
  public:
    explicit ImBodyReader(std::string_view body) : body_(body) {}
    uint8_t u8();
    uint16_t u16();
    uint16_t u16LittleEndian();
    uint32_t u32();
    std::string text();
    std::string rest();
    void skip(size_t count);
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] size_t remaining() const { return body_.size() - position_; }

  private:
    bool need(size_t count);
    std::string_view body_;
    size_t position_ = 0;
    bool failed_ = false;
};

// What a CONNECT carries.
struct ImConnect {
    std::string protocolName;
    uint8_t level = 0;
    uint8_t flags = 0;
    uint16_t keepAlive = 0;
    std::string clientId;
    std::string willTopic;
    std::string willMessage;
    std::string userName;
    std::string password;
};
// nullopt when the body is cut short.
[[nodiscard]] std::optional<ImConnect> parseImConnect(std::string_view body);

// PUBLISH and QUERY from a client: check field, topic, target id, message id, payload.
struct ImRequest {
    std::string topic;
    std::string targetId;
    uint16_t messageId = 0;
    std::string payload;
    // The check field matches the body.
    bool checkValid = false;
};
[[nodiscard]] std::optional<ImRequest> parseImRequest(std::string_view body);
// MD5 of the bytes as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string md5Hex(std::string_view bytes);

// The 8 check characters of a client body: MD5 over everything but its last 8 bytes with the
// check field zeroed, lower-case hex digits 16 to 23.
[[nodiscard]] std::string imCheckField(std::string body);

}  // namespace sandbox
