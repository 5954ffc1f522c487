#pragma once

#include <cstddef>
#include <string>

// The piece written the given number of times, for texts at and around a length limit.
inline std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}
