#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ui::jpeg {

// The JPEG reader behind Image's decoders (Image.h states its bounds). It goes through
// libjpeg's own interface, not TurboJPEG's, so that a picture is refused while it is read as
// soon as it costs more work than any real picture: past Image::kMaxJpegScans scans, or with
// more than Image::kMaxJpegCoefficientBytes of coefficients to keep.
//
// Reads bytes as a JPEG into opaque native ARGB pixels (out, width x height) at eighths / 8 of
// its size; eighths (1 to 8) is chosen from the picture's width and height once the header is
// read, and 0 refuses the picture. False for anything else, and for a picture the decoder
// warns about (damaged or cut data), at the first warning. Any thread.
bool decode(std::string_view bytes, const std::function<int(int width, int height)>& eighths, int* width,
            int* height, std::vector<uint32_t>* out);

// What the header of a JPEG tells before anything is decoded: its size, and the coefficients
// decode() keeps while it reads a picture of several scans (0 for a picture of one scan).
struct Header {
    int width = 0;
    int height = 0;
    uint64_t coefficientBytes = 0;
};
// How far into the bytes readHeader looks: a real picture's header (its tables, its EXIF and
// colour profile) ends well within it, and a header of many megabytes of markers costs no more
// than this to look at.
inline constexpr size_t kMostHeaderBytes = 64 * 1024;
// nullopt for anything whose header does not read as a JPEG's within its first kMostHeaderBytes.
// Reads the header only. pastPrefix (may be null) tells the two apart: true when the header ran
// on past those bytes, and so could not be told, false when the bytes were refused. Any thread.
std::optional<Header> readHeader(std::string_view bytes, bool* pastPrefix = nullptr);

// A side of that many pixels at eighths / 8, rounded up as the decoder rounds it.
[[nodiscard]] constexpr int scaledSide(int side, int eighths) {
    return int((int64_t(side) * eighths + 7) / 8);
}

}  // namespace ui::jpeg
