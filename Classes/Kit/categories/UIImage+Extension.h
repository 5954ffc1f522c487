#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace ui {
class Image;
}

// Image scaling and cropping. Results are drawn at one pixel per point (scale 1) unless a
// function says otherwise; a result that cannot be made is nullptr.
namespace Extension {

// resizedImageWithName(name, 0.5, 0.5).
[[nodiscard]] std::shared_ptr<const ui::Image> resizedImageWithName(const std::string& name);
// The named image made stretchable with a left cap of width x left and a top cap of
// height x top, each cut to a whole number; nullptr when there is no such image.
[[nodiscard]] std::shared_ptr<const ui::Image> resizedImageWithName(const std::string& name, double left,
                                                                    double top);

// Never enlarges: below the image's width the height follows the width's ratio, otherwise
// the image keeps its own size; then imageByScalingAndCroppingForSize.
[[nodiscard]] std::shared_ptr<const ui::Image> imageByScalingForWidth(const ui::Image& image, double width);
// Scales to fill size by the larger ratio and keeps the middle rows or columns.
[[nodiscard]] std::shared_ptr<const ui::Image> imageByScalingAndCroppingForSize(const ui::Image& image,
                                                                                ui::Size size);
// The image stretched to size.
[[nodiscard]] std::shared_ptr<const ui::Image> scaleToSize(const ui::Image& image, ui::Size size);

// These three used the image they were given, not the one they were called on.
// A canvas of the image's own size holding the image at its top-left, scaled by scale.
[[nodiscard]] std::shared_ptr<const ui::Image> imageCompressWithSimple(const ui::Image& image, double scale);
// The centred square of the image (side = the shorter side) drawn into 64 x 64.
[[nodiscard]] std::shared_ptr<const ui::Image> generatePhotoThumbnail(const ui::Image& image);
// The rectangle (0, 0, 140, 182) of the image drawn into 60 x 78.
[[nodiscard]] std::shared_ptr<const ui::Image> generatePhotoThumbnail2(const ui::Image& image);

}  // namespace Extension
