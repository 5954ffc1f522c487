#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Vexaro {

// A growable byte buffer in which packets and bodies are assembled. Integers are written
// big-endian except by AppendU16LE; a string is a 16-bit byte count and the bytes.
class PacketBuffer {
  public:
    static constexpr size_t kInitialCapacity = 2048;

    PacketBuffer();

    void AppendByte(uint8_t value);
    void AppendU16(uint16_t value);
    void AppendU16LE(uint16_t value);
    // The count is 16 bits wide: a longer text is cut to 65,535 bytes so that count and
    // bytes always agree. An empty text is the count 0.
    void AppendString(std::string_view text);
    void AppendBytes(const void* bytes, size_t count);
    // Replaces count bytes at offset when they lie inside what was written; false and
    // nothing changed otherwise.
    bool Overwrite(size_t offset, const void* bytes, size_t count);
    // Applies the configured body mask over the whole buffer.
    void Mask();

    [[nodiscard]] const uint8_t* Data() const { return bytes_.data(); }
    [[nodiscard]] uint8_t* Data() { return bytes_.data(); }
    [[nodiscard]] size_t Size() const { return bytes_.size(); }
    [[nodiscard]] size_t Capacity() const { return capacity_; }

  private:
    void Reserve(size_t count);

    std::vector<uint8_t> bytes_;
    size_t capacity_ = kInitialCapacity;
};

}  // namespace Vexaro
