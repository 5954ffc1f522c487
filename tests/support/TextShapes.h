#pragma once

// Texts of the shapes the text tests lay out: a piece many times over, and bytes as base64 writes
// them (a word without a place to break but at "+" and "/").

#include <cstdint>
#include <string>

namespace ui::testing {

inline std::string manyTimes(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Bytes as base64 writes them, of a fixed sequence: letters, digits, "+" and "/".
inline std::string base64Like(size_t bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(bytes, 'A');
    uint32_t state = 1;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = kAlphabet[(state >> 16) % 64];
    }
    return text;
}

}  // namespace ui::testing
