#include "platform/ui/Utf16.h"

namespace ui {
namespace {

// Length of the UTF-8 sequence starting with lead byte c, and how many UTF-16 units it
// makes; malformed leads count as a one-byte, one-unit character.
void sequence(std::string_view s, size_t i, size_t* bytes, size_t* units) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
    *bytes = n;
    *units = n == 4 ? 2 : 1;
}

}  // namespace

size_t utf16Count(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t bytes, units;
        sequence(utf8, i, &bytes, &units);
        i += bytes;
        count += units;
    }
    return count;
}

std::vector<size_t> utf16ByteOffsets(std::string_view utf8) {
    std::vector<size_t> offsets;
    offsets.reserve(utf8.size() + 1);
    for (size_t i = 0; i < utf8.size();) {
        size_t bytes, units;
        sequence(utf8, i, &bytes, &units);
        for (size_t u = 0; u < units; ++u) offsets.push_back(i);
        i += bytes;
    }
    offsets.push_back(utf8.size());
    return offsets;
}

}  // namespace ui
