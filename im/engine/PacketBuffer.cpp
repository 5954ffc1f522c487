/*
 * Assembles packets in a byte vector. Each append first goes through Reserve, which keeps
 * capacity_ at or above the size in use; Overwrite and Mask change bytes in place. An append may
 * move the storage, so pointers from Data() must be fetched again afterwards.
 */
#include "im/engine/PacketBuffer.h"

#include <algorithm>
#include <cstring>

#include "im/engine/VmtpFraming.h"

namespace Vexaro {

PacketBuffer::PacketBuffer() {
    bytes_.reserve(capacity_ + 1);
}

void PacketBuffer::Reserve(size_t count) {
    // Cannot wrap, because capacity_ never falls below the size. With 2000 of 2048 bytes used, 100
    // more raise it to 2048 + 100 + 1024 = 3172.
    if (capacity_ - bytes_.size() >= count) return;
    // Grows by what is needed plus some room, so that a series of small appends after a
    // large one does not reallocate each time.
    capacity_ += count + 1024;
    bytes_.reserve(capacity_ + 1);
}

void PacketBuffer::AppendByte(uint8_t value) {
    Reserve(1);
    bytes_.push_back(value);
}

void PacketBuffer::AppendU16(uint16_t value) {
    Reserve(2);
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
}

void PacketBuffer::AppendU16LE(uint16_t value) {
    Reserve(2);
    bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void PacketBuffer::AppendString(std::string_view text) {
    const size_t count = std::min<size_t>(text.size(), 0xFFFF);
    AppendU16(static_cast<uint16_t>(count));
    AppendBytes(text.data(), count);
}

void PacketBuffer::AppendBytes(const void* bytes, size_t count) {
    if (bytes == nullptr || count == 0) return;
    Reserve(count);
    const auto* first = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), first, first + count);
}

bool PacketBuffer::Overwrite(size_t offset, const void* bytes, size_t count) {
    // The offset is checked first so that the subtraction cannot wrap.
    if (bytes == nullptr || offset > bytes_.size() || count > bytes_.size() - offset) return false;
    if (count > 0) std::memcpy(bytes_.data() + offset, bytes, count);
    return true;
}

void PacketBuffer::Mask() {
    MaskBody(bytes_.data(), bytes_.size());
}

}  // namespace Vexaro
