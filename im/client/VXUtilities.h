#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace ui {
class Image;
}

// What the client library needs around its contents and its connect packet: the Base64
// codec of image, voice and location bodies, image scaling and JPEG compression, the
// library's folders and the device facts reported to the engine. Stateless; every function
// may be called from any thread.
class VXUtilities {
  public:
    using ImagePtr = std::shared_ptr<const ui::Image>;

    VXUtilities() = delete;

    // ---- Base64 (standard alphabet)

    // White space and "=" are skipped wherever they stand; any other character outside the
    // alphabet, or a single leftover character at the end, gives nullopt. "" gives "".
    [[nodiscard]] static std::optional<std::string> dataWithBase64EncodedString(std::string_view string);
    // Padded with "=", no line breaks; "" for empty data.
    [[nodiscard]] static std::string base64EncodedStringFrom(std::string_view data);

    // ---- Images. Results are drawn at scale 1: their pixel size is the point size given.
    // Each gives nullptr (or nullopt) for a null image or when the drawing or JPEG fails.

    // The image's size times the factor, the image drawn to fill it.
    [[nodiscard]] static ImagePtr scaleImage(const ImagePtr& image, float toScale);
    // Aspect fit: the image's size times the smaller of the two target-to-image ratios (not
    // padded to the target; larger than the image when the target is).
    [[nodiscard]] static ImagePtr imageByScalingAndCropSize(const ImagePtr& image, ui::Size targetSize);
    // Exactly the target size: the image fitted and centred, transparent margins.
    [[nodiscard]] static ImagePtr scaleToSize(ui::Size size, const ImagePtr& original);
    // JPEG at quality 1; when longer than maxDataLength, encoded once more at quality
    // maxDataLength / that length, whatever the second result's length.
    [[nodiscard]] static std::optional<std::string> compressedImageWithMaxDataLength(const ImagePtr& image,
                                                                                     std::size_t maxDataLength);
    // Aspect fit into targetSize, then the length-bounded compression above.
    [[nodiscard]] static std::optional<std::string> compressedImageAndScalingSizeTargetSizeMaxDataLen(
        const ImagePtr& image, ui::Size targetSize, std::size_t maxDataLen);
    // JPEG at quality percent (0...1): of the image as it is when the target is larger in both
    // width and height, else of the aspect fit into targetSize.
    [[nodiscard]] static std::optional<std::string> compressedImageAndScalingSizeTargetSizePercent(
        const ImagePtr& image, ui::Size targetSize, float percent);
    [[nodiscard]] static std::optional<std::string> compressedImage(const ImagePtr& image, float percent);

    // The most pixels a picture carried inside a message's body (a thumbnail, a map) may have
    // once decoded: several times what any sender makes (240 x 240, 360 x 360 by default), far
    // below what a small file can claim (a 38 KB PNG can declare 6300 x 6300).
    static constexpr uint64_t kMaxEmbeddedPicturePixels = 1024 * 1024;
    // Such a picture from its PNG or JPEG bytes, never larger than that: a larger PNG is
    // refused from its header, a larger JPEG decoded scaled down. nullptr when refused.
    [[nodiscard]] static ImagePtr embeddedPicture(std::string_view bytes);

    // ---- Folders and files

    // Marks the file as not to be backed up; false when that failed (no such file).
    [[nodiscard]] static bool excludeBackupKeyForURL(const std::string& path);
    // The home's "Documents" + "/io.vexaro".
    [[nodiscard]] static std::string vexaDocumentsDirectory();
    // The caches folder + "/Vexaro"; logs "cacheDirectory=<caches folder>" at every call.
    [[nodiscard]] static std::string vexaImageCacheDirectory();
    // The home's "Documents".
    [[nodiscard]] static std::string applicationDocumentsDirectory();

    // ---- Device facts

    // Local time as "yyyy-MM-dd HH:mm:ss".
    [[nodiscard]] static std::string currentSystemTime();
    // Mobile country code then network code; "" without a SIM.
    [[nodiscard]] static std::string currentCarrier();
    // Cellular: the radio access technology when known, else "WWAN"; Wi-Fi: "WIFI"; not
    // reachable: "VX_NotReachable".
    [[nodiscard]] static std::string currentNetWork();
    [[nodiscard]] static std::string currentSystemVersion();
    // The machine identifier by its model name; an identifier not in the table as it is.
    [[nodiscard]] static std::string currentDeviceModel();
    [[nodiscard]] static std::string deviceModelForMachine(const std::string& machine);
};
