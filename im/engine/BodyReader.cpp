/*
 * Reads big-endian numbers and counted strings from a buffer it does not own, moving one position
 * forward.
 */
#include "im/engine/BodyReader.h"

#include <algorithm>

namespace Vexaro {

uint16_t BodyReader::ReadU16() {
    if (Remaining() < 2) return 0;
    const uint16_t value = static_cast<uint16_t>((body_[position_] << 8) | body_[position_ + 1]);
    position_ += 2;
    return value;
}

uint32_t BodyReader::ReadU32() {
    if (Remaining() < 4) return 0;
    uint32_t value = 0;
    // The first byte is the highest: 00 00 01 02 gives 258.
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | body_[position_ + i];
    position_ += 4;
    return value;
}

std::optional<std::string> BodyReader::ReadString() {
    if (Remaining() <= 1) return std::nullopt;
    const uint16_t count = ReadU16();
    if (count == 0 || Remaining() < count) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(body_ + position_), count);
    position_ += count;
    return text;
}

void BodyReader::Skip(size_t n) {
    // The cap keeps position_ within length_, so the unsigned subtraction in Remaining() cannot
    // wrap.
    position_ += std::min(n, Remaining());
}

const uint8_t* BodyReader::Take(size_t n) {
    // The pointer comes back even when fewer than n bytes remain, so callers check Remaining()
    // beforehand.
    const uint8_t* current = body_ == nullptr ? nullptr : body_ + position_;
    Skip(n);
    return current;
}

}  // namespace Vexaro
