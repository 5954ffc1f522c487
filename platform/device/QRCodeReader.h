#pragma once

#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace device {

// One code found in a picture.
struct DecodedCode {
    std::string text;  // the code's content as UTF-8
    std::string type;  // the symbology's name ("QR-Code")
};

// Reads QR codes out of pictures (zbar). Thread-safe: every call has its own scanner.
class QRCodeReader {
  public:
    // Every QR code in the picture, in the order the reader finds them; empty when there is
    // none. Transparent pixels count as white, as a code printed on paper would be.
    [[nodiscard]] static std::vector<DecodedCode> decode(const ui::Image& image);
};

}  // namespace device
