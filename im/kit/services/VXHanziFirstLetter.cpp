#include "im/kit/services/VXHanziFirstLetter.h"

int8_t hanziFirstLetter(uint32_t codeUnit) {
    // Below U+4E00 the difference wraps round to a large value, so one comparison serves both ends.
    const uint32_t index = codeUnit - 0x4E00u;
    if (index < kHanziFirstLetterTableSize) return static_cast<int8_t>(hanziFirstLetterTable[index]);
    return static_cast<int8_t>(static_cast<uint8_t>(codeUnit & 0xFFu));
}
