#pragma once

#include <cstdint>
#include <functional>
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

// A side of that many pixels at eighths / 8, rounded up as the decoder rounds it.
[[nodiscard]] constexpr int scaledSide(int side, int eighths) {
    return int((int64_t(side) * eighths + 7) / 8);
}

}  // namespace ui::jpeg
