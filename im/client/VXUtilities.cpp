/*
 * Gathers the helpers that message contents and device reports rely on. The scaling functions work
 * out a size from the image, and drawable() refuses one that is too small, too large or not a
 * number before anything is drawn; the compression functions pass the picture on to jpeg(). A null
 * image travels through as nullptr and comes out of jpeg() as nullopt, so steps can be chained and
 * only the last result tested. The remaining functions wrap platform queries; those for carrier,
 * network and model put a fallback text in place of an unknown fact.
 */
#include "im/client/VXUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Date.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/DeviceFacts.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Image.h"

namespace {

using ImagePtr = VXUtilities::ImagePtr;

// A drawing target needs at least one whole pixel each way (NaN fails the test too), and no
// more pixels than a decoded image may have: a bitmap of an absurd size is refused rather
// than allocated.
bool drawable(ui::Size size) {
    return size.width >= 0.5 && size.height >= 0.5 && size.width * size.height <= double(ui::Image::kMaxPixels);
}

ImagePtr drawnAtSize(const ImagePtr& image, ui::Size size) {
    if (!image || !drawable(size)) return nullptr;
    return image->scaledToSize(size, 1);
}

std::optional<std::string> jpeg(const ImagePtr& image, double quality) {
    if (!image) return std::nullopt;
    // Qualities arrive here computed or straight from the caller, so they are brought into range:
    // 1.5 becomes 1 and -0.2 becomes 0.
    return image->jpegData(std::clamp(quality, 0.0, 1.0));
}

const std::map<std::string, std::string, std::less<>>& deviceModels() {
    // Built on the first call and only read afterwards, so threads can share it without a lock.
    // Some identifiers have the same name, as iPhone3,1 and iPhone3,2 do, so a name cannot be
    // turned back into its identifier.
    static const std::map<std::string, std::string, std::less<>> models = {
        {"iPhone1,1", "iPhone 2G (A1203)"},
        {"iPhone1,2", "iPhone 3G (A1241/A1324)"},
        {"iPhone2,1", "iPhone 3GS (A1303/A1325)"},
        {"iPhone3,1", "iPhone 4 (A1332)"},
        {"iPhone3,2", "iPhone 4 (A1332)"},
        {"iPhone3,3", "iPhone 4 (A1349)"},
        {"iPhone4,1", "iPhone 4S (A1387/A1431)"},
        {"iPhone5,1", "iPhone 5 (A1428)"},
        {"iPhone5,2", "iPhone 5 (A1429/A1442)"},
        {"iPhone5,3", "iPhone 5c (A1456/A1532)"},
        {"iPhone5,4", "iPhone 5c (A1507/A1516/A1526/A1529)"},
        {"iPhone6,1", "iPhone 5s (A1453/A1533)"},
        {"iPhone6,2", "iPhone 5s (A1457/A1518/A1528/A1530)"},
        {"iPhone7,1", "iPhone 6 Plus (A1522/A1524)"},
        {"iPhone7,2", "iPhone 6 (A1549/A1586)"},
        {"iPod1,1", "iPod Touch 1G (A1213)"},
        {"iPod2,1", "iPod Touch 2G (A1288)"},
        {"iPod3,1", "iPod Touch 3G (A1318)"},
        {"iPod4,1", "iPod Touch 4G (A1367)"},
        {"iPod5,1", "iPod Touch 5G (A1421/A1509)"},
        {"iPad1,1", "iPad 1G (A1219/A1337)"},
        {"iPad2,1", "iPad 2 (A1395)"},
        {"iPad2,2", "iPad 2 (A1396)"},
        {"iPad2,3", "iPad 2 (A1397)"},
        {"iPad2,4", "iPad 2 (A1395+New Chip)"},
        {"iPad2,5", "iPad Mini 1G (A1432)"},
        {"iPad2,6", "iPad Mini 1G (A1454)"},
        {"iPad2,7", "iPad Mini 1G (A1455)"},
        {"iPad3,1", "iPad 3 (A1416)"},
        {"iPad3,2", "iPad 3 (A1403)"},
        {"iPad3,3", "iPad 3 (A1430)"},
        {"iPad3,4", "iPad 4 (A1458)"},
        {"iPad3,5", "iPad 4 (A1459)"},
        {"iPad3,6", "iPad 4 (A1460)"},
        {"iPad4,1", "iPad Air (A1474)"},
        {"iPad4,2", "iPad Air (A1475)"},
        {"iPad4,3", "iPad Air (A1476)"},
        {"iPad4,4", "iPad Mini 2G (A1489)"},
        {"iPad4,5", "iPad Mini 2G (A1490)"},
        {"iPad4,6", "iPad Mini 2G (A1491)"},
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPhone Simulator"},
    };
    return models;
}

}  // namespace

// ---- Base64

std::optional<std::string> VXUtilities::dataWithBase64EncodedString(std::string_view string) {
    return base::crypto::base64DecodeStrict(string);
}

std::string VXUtilities::base64EncodedStringFrom(std::string_view data) { return base::crypto::base64Encode(data); }

// ---- Images

ImagePtr VXUtilities::scaleImage(const ImagePtr& image, float toScale) {
    if (!image) return nullptr;
    const ui::Size size = image->size();
    // A factor of 0.25 on a 1 x 1 image asks for 0.25 x 0.25, below the half-pixel limit in
    // drawable(), and gives nullptr; a zero or negative factor does too.
    return drawnAtSize(image, {size.width * toScale, size.height * toScale});
}

ImagePtr VXUtilities::embeddedPicture(std::string_view bytes) {
    // The limit goes into the decoding call itself: measuring a picture after it was decoded would
    // come too late to save the memory.
    return ui::Image::withDataWithin(bytes, kMaxEmbeddedPicturePixels);
}

ImagePtr VXUtilities::imageByScalingAndCropSize(const ImagePtr& image, ui::Size targetSize) {
    if (!image) return nullptr;
    const ui::Size size = image->size();
    // The smaller ratio keeps both sides within the target: 400 x 200 into 100 x 100 has the
    // ratios 0.25 and 0.5 and becomes 100 x 50. An image with a zero side ends in a side of zero
    // or NaN, which drawable() refuses.
    const double factor = std::min(targetSize.width / size.width, targetSize.height / size.height);
    return drawnAtSize(image, {size.width * factor, size.height * factor});
}

ImagePtr VXUtilities::scaleToSize(ui::Size size, const ImagePtr& original) {
    if (!original || !drawable(size)) return nullptr;
    // The factor is worked out in single precision from the pixel dimensions, as drawn.
    const float factor = std::min(float(size.height) / float(original->pixelHeight()),
                                  float(size.width) / float(original->pixelWidth()));
    const ui::Size scaled{original->pixelWidth() * double(factor), original->pixelHeight() * double(factor)};
    // The canvas can pass the first test while the fitted image fails: 1000 x 1 pixels into 100 x
    // 100 gives a factor of 0.1 and a height of only 0.1.
    if (!drawable(scaled)) return nullptr;
    // Half the spare room goes before the image, cut to a whole pixel: 200 x 100 pixels into 100 x
    // 101 are drawn as 100 x 50, leaving 51 rows, so the top margin is 25 and the bottom one 26.
    const ui::Point origin{std::trunc((size.width - scaled.width) / 2), std::trunc((size.height - scaled.height) / 2)};
    return original->drawnInCanvas(size, ui::Rect{origin, scaled}, 1);
}

std::optional<std::string> VXUtilities::compressedImageWithMaxDataLength(const ImagePtr& image,
                                                                         std::size_t maxDataLength) {
    std::optional<std::string> data = jpeg(image, 1.0);
    if (!data || data->size() <= maxDataLength) return data;
    // The first length exceeds maxDataLength here, so the divisor is not zero and the quality
    // stays below 1: 200000 bytes against a limit of 50000 give 0.25. JPEG size does not follow
    // quality in proportion, so callers with a hard limit must check the length they get.
    return jpeg(image, double(maxDataLength) / double(data->size()));
}

std::optional<std::string> VXUtilities::compressedImageAndScalingSizeTargetSizeMaxDataLen(const ImagePtr& image,
                                                                                          ui::Size targetSize,
                                                                                          std::size_t maxDataLen) {
    return compressedImageWithMaxDataLength(imageByScalingAndCropSize(image, targetSize), maxDataLen);
}

std::optional<std::string> VXUtilities::compressedImageAndScalingSizeTargetSizePercent(const ImagePtr& image,
                                                                                       ui::Size targetSize,
                                                                                       float percent) {
    if (!image) return std::nullopt;
    const ui::Size size = image->size();
    // Avoids a redraw that would only enlarge the image. Both sides must be strictly larger: a 200
    // x 100 image with target 300 x 300 is encoded as it is, while 300 x 100 goes through the fit
    // with a factor of 1.
    if (targetSize.width > size.width && targetSize.height > size.height) return jpeg(image, percent);
    return jpeg(imageByScalingAndCropSize(image, targetSize), percent);
}

std::optional<std::string> VXUtilities::compressedImage(const ImagePtr& image, float percent) {
    return jpeg(image, percent);
}

// ---- Folders and files

bool VXUtilities::excludeBackupKeyForURL(const std::string& path) { return base::files::excludeFromBackup(path); }

std::string VXUtilities::vexaDocumentsDirectory() { return base::paths::documents() + "/io.vexaro"; }

std::string VXUtilities::vexaImageCacheDirectory() {
    const std::string caches = base::paths::caches();
    std::fprintf(stderr, "cacheDirectory=%s\n", caches.c_str());
    return caches + "/Vexaro";
}

std::string VXUtilities::applicationDocumentsDirectory() { return base::paths::documents(); }

// ---- Device facts

std::string VXUtilities::currentSystemTime() {
    return base::dates::format(base::Date::now(), "yyyy'-'MM'-'dd' 'HH':'mm':'ss");
}

std::string VXUtilities::currentCarrier() {
    // An unknown code adds nothing: "460" and "00" give "46000", the first alone gives "460".
    return device::DeviceFacts::mobileCountryCode().value_or("") + device::DeviceFacts::mobileNetworkCode().value_or("");
}

std::string VXUtilities::currentNetWork() {
    switch (net::Reachability::shared().currentStatus()) {
        case net::NetworkStatus::ReachableViaWWAN:
            return device::DeviceFacts::radioAccessTechnology().value_or("WWAN");
        case net::NetworkStatus::ReachableViaWiFi:
            return "WIFI";
        case net::NetworkStatus::NotReachable:
            return "VX_NotReachable";
    }
    // Reached only for a status outside the three cases; without a default label, a compiler can
    // warn when a new status has no case.
    return "";
}

std::string VXUtilities::currentSystemVersion() { return device::DeviceFacts::systemVersion(); }

std::string VXUtilities::currentDeviceModel() { return deviceModelForMachine(device::DeviceFacts::machine()); }

std::string VXUtilities::deviceModelForMachine(const std::string& machine) {
    const auto& models = deviceModels();
    auto it = models.find(machine);
    // The match is exact: "iPhone7,2" gives "iPhone 6 (A1549/A1586)", while "iPhone8,1" has no
    // entry and is returned unchanged.
    return it == models.end() ? machine : it->second;
}
