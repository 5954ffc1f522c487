#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kqx::testing {

// JPEG bytes with an EXIF block saying how the camera was held (1...8), right after the start
// marker: a big-endian TIFF header with the one orientation entry.
inline std::string withExifOrientation(const std::string& jpeg, uint16_t orientation) {
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +  // one entry
                             std::string("\x01\x12\0\x03\0\0\0\x01", 8) +  // orientation, short
                             std::string(1, '\0') + char(orientation) + std::string(2, '\0') +
                             std::string(4, '\0');  // no next directory
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    std::string app1 = "\xFF\xE1";
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    return jpeg.substr(0, 2) + app1 + body + jpeg.substr(2);
}

}  // namespace kqx::testing
