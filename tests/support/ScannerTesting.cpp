/*
 * Makes pictures with QR codes in them and feeds them to the scanner screens, through the camera
 * or the photo library. Pictures travel as shared ui::Image pointers; one that could not be made
 * is null, which composed skips and addLibraryPhoto answers with false.
 */
#include "tests/support/ScannerTesting.h"

#include <vector>

#include "platform/base/Files.h"
#include "platform/device/Camera.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/device/QRScannerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/QrCodePage.h"

namespace kqx::testing {

std::shared_ptr<const ui::Image> qrCodeImage(const std::string& text) {
    const std::string png = sandbox::qrCodePng(text);
    return png.empty() ? nullptr : ui::Image::withData(png);
}

std::shared_ptr<const ui::Image> composed(
    int width, int height,
    const std::initializer_list<std::pair<std::shared_ptr<const ui::Image>, std::pair<int, int>>>& images) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
    // Images are copied in list order without blending, so a later one replaces what lies under
    // it, transparent pixels included.
    for (const auto& [image, at] : images) {
        if (!image) continue;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const int tx = at.first + x;
                const int ty = at.second + y;
                // Clips to the canvas: an image placed at x = -5 shows from its column 5 on, at
                // the left edge.
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                pixels[size_t(ty) * size_t(width) + size_t(tx)] =
                    image->pixels()[size_t(y) * size_t(image->pixelWidth()) + size_t(x)];
            }
        }
    }
    return ui::Image::fromPixels(width, height, std::move(pixels));
}

void cameraSees(ui::testing::Driver& driver, const std::shared_ptr<const ui::Image>& picture) {
    device::Camera::shared().setImage(picture);
    driver.settle(5 * device::QRScannerViewController::kFrameInterval);
}

bool addLibraryPhoto(const std::string& name, const std::shared_ptr<const ui::Image>& picture) {
    const std::string folder = device::PhotoLibrary::folder();
    const auto png = picture ? picture->pngData() : std::nullopt;
    // The order matters: without PNG data no folder is made, and the folder must exist before the
    // write.
    return png && base::files::createDirectories(folder) &&
           base::files::writeAtomically(base::files::join(folder, name), *png);
}

}  // namespace kqx::testing
