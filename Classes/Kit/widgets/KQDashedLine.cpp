/*
 * Makes a dashed line from a ready-drawn strip shown in a clipped image view, which it adds to the
 * parent and returns.
 */
#include "Classes/Kit/widgets/KQDashedLine.h"

#include <cstdint>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace {

// One period of the dash pattern at 2x; the image view repeats it by stretching a wide copy.
std::shared_ptr<const ui::Image> dashes() {
    // Drawn on the first call, then shared by every line.
    static const std::shared_ptr<const ui::Image> image = [] {
        // 1600 by 2 pixels at scale 2 is 800 by 1 points. Pixels 0 to 5 are grey and 6 to 11
        // clear, hence 3-point dashes and gaps.
        constexpr int kWidth = 2 * 800, kHeight = 2;
        std::vector<uint32_t> pixels(size_t(kWidth * kHeight), 0);
        for (int x = 0; x < kWidth; ++x)
            if ((x / 6) % 2 == 0)
                for (int y = 0; y < kHeight; ++y) pixels[size_t(y * kWidth + x)] = 0xFFD8D8D8u;
        return ui::Image::fromPixels(kWidth, kHeight, std::move(pixels), 2);
    }();
    return image;
}

}  // namespace

std::shared_ptr<ui::ImageView> KQDashedLine(ui::View& parent, const ui::Rect& frame) {
    auto line = std::make_shared<ui::ImageView>(frame);
    line->setAccessibilityLabel("xuxian");
    line->setImage(dashes());
    // Left alignment leaves the strip unscaled, so the dashes keep their length; clipping cuts
    // what exceeds the frame.
    line->setContentMode(ui::ContentMode::Left);
    line->setClipsToBounds(true);
    parent.addSubview(line);
    return line;
}
