#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Image;
}

// Picture files of the device's folders (the photo library, the camera's). Pictures from a
// camera carry the way the camera was held as an EXIF orientation instead of turned pixels;
// whoever shows or reads such a picture turns it upright first.
namespace device::pictures {

// A JPEG or PNG file's name (by its extension, in any letter case); hidden files are not.
[[nodiscard]] bool isPictureFileName(const std::string& name);
// The folder a setting names: a relative name is taken from the app's home; without the
// setting, the home's `fallback` ("" when fallback is empty).
[[nodiscard]] std::string folderFromSetting(const std::string& key, const std::string& fallback);

// The EXIF orientation (1...8) of JPEG bytes; 1 (upright) when there is none or it cannot be
// read.
[[nodiscard]] int exifOrientation(std::string_view bytes);
// The picture as a person sees it for an EXIF orientation; 1 and values out of range leave
// it as it is.
[[nodiscard]] std::shared_ptr<const ui::Image> upright(const std::shared_ptr<const ui::Image>& image,
                                                       int orientation);
// A picture file (JPEG or PNG) decoded and turned upright; nullptr when it cannot be read or
// decoded.
[[nodiscard]] std::shared_ptr<const ui::Image> uprightImageWithContentsOfFile(const std::string& path);

}  // namespace device::pictures
