/*
 * Recognises picture files, finds their folders and loads them the right way up.
 * uprightImageWithContentsOfFile reads the bytes, asks exifOrientation for the stored turn and,
 * unless that is 1, decodes those same bytes and has upright copy the pixels into a new image. A
 * missing or unreadable orientation counts as 1, so a damaged tag costs the turn but not the
 * picture. The functions share no state of their own.
 */
#include "platform/device/PictureFiles.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/ui/Image.h"

namespace device::pictures {

bool isPictureFileName(const std::string& name) {
    const auto dot = name.find_last_of('.');
    // The empty test comes before front(), which needs at least one character.
    if (name.empty() || name.front() == '.' || dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    // tolower is undefined for negative values, so each character goes through unsigned char
    // first.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "jpg" || extension == "jpeg" || extension == "png";
}

std::string folderFromSetting(const std::string& key, const std::string& fallback) {
    const std::string named = base::Settings::string(key);
    // With the setting "shots" the result is shots under the home, while "/data/shots" is returned
    // as it stands. Whether the folder exists is not checked.
    if (named.empty())
        return fallback.empty() ? std::string() : base::files::join(base::paths::home(), fallback);
    if (named.front() == '/') return named;
    return base::files::join(base::paths::home(), named);
}

int exifOrientation(std::string_view bytes) {
    // FF D8 opens a JPEG stream, so a PNG gets 1 here without being parsed.
    const bool jpeg = bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xD8;
    // libexif takes the length as unsigned; a longer buffer would be cut short by the cast.
    if (!jpeg || bytes.size() > UINT_MAX) return 1;
    ExifData* data = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()));
    if (!data) return 1;
    int orientation = 1;
    ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_ORIENTATION);
    // exif_get_short reads two bytes, so the entry's format and size are checked before its data
    // is touched.
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data &&
        entry->size >= 2) {
        // EXIF data may be big or little endian, and the byte order is stored with it.
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    // The entry belongs to data, so its value has to be read before this.
    exif_data_unref(data);
    return orientation;
}

std::shared_ptr<const ui::Image> upright(const std::shared_ptr<const ui::Image>& image, int orientation) {
    if (!image || orientation < 2 || orientation > 8) return image;
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    const auto& in = image->pixels();
    // Orientations 5 to 8 lie on their side: the upright picture is h wide and w high.
    const bool sideways = orientation >= 5;
    const int outW = sideways ? h : w;
    const int outH = sideways ? w : h;
    std::vector<uint32_t> out(in.size());
    // Walks the upright picture and looks up the stored pixel for each place. For orientation 6
    // with w = 3 and h = 2 the result is 2 wide and 3 high; its top right pixel (1, 0) reads sx =
    // 0, sy = 2 - 1 - 1 = 0, the stored top left.
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;  // mirrored
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;  // upside down
                case 4:
                    sy = h - 1 - y;
                    break;  // mirrored upside down
                case 5:
                    sx = y;
                    sy = x;
                    break;  // mirrored, on its left side
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;  // on its left side
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;  // mirrored, on its right side
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;  // on its right side
                default:
                    break;
            }
            // The rows differ in length when the picture lies on its side: outW for the result, w
            // for the source.
            out[size_t(y) * size_t(outW) + size_t(x)] = in[size_t(sy) * size_t(w) + size_t(sx)];
        }
    }
    return ui::Image::fromPixels(outW, outH, std::move(out), image->scale());
}

std::shared_ptr<const ui::Image> uprightImageWithContentsOfFile(const std::string& path) {
    const auto bytes = base::files::read(path);
    if (!bytes) return nullptr;
    const int orientation = exifOrientation(*bytes);
    // An upright picture keeps its file name, which the view tree's dump shows.
    if (orientation == 1) return ui::Image::withContentsOfFile(path);
    // A null image from decoding passes through upright unchanged.
    return upright(ui::Image::withData(*bytes), orientation);
}

}  // namespace device::pictures
