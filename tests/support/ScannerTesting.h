#pragma once

// QR codes, the camera and the photo library for the tests of the scanner screens.

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace ui {
class Image;
namespace testing {
class Driver;
}
}  // namespace ui

namespace kqx::testing {

// A QR code holding text, drawn by the sandbox's QR page (libqrencode): black on white, a
// quiet zone around it; nullptr when no QR code can hold the text.
std::shared_ptr<const ui::Image> qrCodeImage(const std::string& text);

// A picture of width x height pixels, white, with each image drawn at its place (pixel
// positions): codes side by side, or a code on something else.
std::shared_ptr<const ui::Image> composed(
    int width, int height,
    const std::initializer_list<std::pair<std::shared_ptr<const ui::Image>, std::pair<int, int>>>& images);

// Puts the picture in front of the camera and lets the screens run for a few of the
// scanner's frames.
void cameraSees(ui::testing::Driver& driver, const std::shared_ptr<const ui::Image>& picture);

// Saves the picture as a PNG into the photo library's own folder; false when it cannot.
[[nodiscard]] bool addLibraryPhoto(const std::string& name, const std::shared_ptr<const ui::Image>& picture);

}  // namespace kqx::testing
