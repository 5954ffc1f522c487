#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ui {

// UTF-16 counting over UTF-8 text, for the layout code (which speaks byte offsets to
// Pango and UTF-16 indexes to callers). Malformed bytes count as one unit each.
size_t utf16Count(std::string_view utf8);
// byteOffsets[i] is the byte offset of UTF-16 index i; one more entry for the end. Both
// halves of a surrogate pair map to the code point's first byte.
std::vector<size_t> utf16ByteOffsets(std::string_view utf8);

}  // namespace ui
