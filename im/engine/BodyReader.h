#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Vexaro {

// A cursor over an (unmasked) body. Reads never go past the end: a value that does not
// fit in what remains reads as 0 or none.
class BodyReader {
  public:
    // The body must outlive the reader.
    BodyReader(const uint8_t* body, size_t length) : body_(body), length_(body == nullptr ? 0 : length) {}

    // Big-endian; 0 without advancing when fewer than 2 (4) bytes remain.
    [[nodiscard]] uint16_t ReadU16();
    [[nodiscard]] uint32_t ReadU32();
    // A 16-bit count and that many bytes. None when at most 1 byte remains, when the
    // count is 0 (the count is consumed) or when fewer than count bytes follow (the count
    // is consumed, the bytes are not).
    [[nodiscard]] std::optional<std::string> ReadString();
    // Advances by n, at most to the end.
    void Skip(size_t n);
    // The current position; then advances by n, at most to the end.
    const uint8_t* Take(size_t n);

    [[nodiscard]] size_t Position() const { return position_; }
    [[nodiscard]] size_t Remaining() const { return length_ - position_; }

  private:
    const uint8_t* body_;
    size_t length_;
    size_t position_ = 0;
};

}  // namespace Vexaro
