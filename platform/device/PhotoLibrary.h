#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace device {

enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// One picture of the library.
struct PhotoAsset {
    std::string path;
    std::string album;  // "" for the library's own folder
    std::string fileName;

    friend bool operator==(const PhotoAsset&, const PhotoAsset&) = default;
};

// The device's photo library: the pictures (JPEG and PNG) in the folder named by the setting
// "device.photoLibraryFolder" (a relative name is taken from the app's home; without the
// setting it is the home's "Photos"), its sub-folders being albums. Without the setting, and
// while the home's folder holds no picture, the library shows the sandbox's demo albums
// (sandbox/data/photos), as a phone comes with photos on it; the first picture saved makes them
// the home's own. Pictures are shown upright by their EXIF orientation. Whether the app may read
// it is the setting "device.photoLibraryAccess": "authorized" (the default), "denied",
// "restricted" or "notDetermined". Reads the folder afresh at every call; thread-safe.
class PhotoLibrary {
  public:
    // The title the library's own folder shows under, before the albums.
    static constexpr const char* kAllPhotosTitle = "相机胶卷";

    [[nodiscard]] static PhotoAuthorizationStatus authorizationStatus();
    // True unless the person refused it or it is restricted: a library never asked yet asks
    // on first use, and here the person agrees.
    [[nodiscard]] static bool mayRead();

    // Where the library lives and saved pictures land.
    [[nodiscard]] static std::string folder();
    // The albums' names (the sub-folders), in name order.
    [[nodiscard]] static std::vector<std::string> albums();
    // The album's pictures in name order ("" for the library's own folder); empty for a name
    // that is no album of the library.
    [[nodiscard]] static std::vector<PhotoAsset> assets(const std::string& album = "");
    // The library's own pictures, then each album's.
    [[nodiscard]] static std::vector<PhotoAsset> allAssets();
    // The picture upright; nullptr when it cannot be read or decoded.
    [[nodiscard]] static std::shared_ptr<const ui::Image> image(const PhotoAsset& asset);

    // The side in pixels of a picture's square thumbnail.
    static constexpr int kThumbnailPixels = 150;
    // Where saved pictures land: the library's own folder, which shows as kAllPhotosTitle.
    static constexpr const char* kSavedPhotosAlbum = "";

    // The picture upright, centre-cropped to a square of side pixels (scale 1); a JPEG is
    // decoded only as large as the square needs. nullptr when it cannot be read or decoded.
    [[nodiscard]] static std::shared_ptr<const ui::Image> thumbnail(const PhotoAsset& asset,
                                                                    int side = kThumbnailPixels);
    // An album's poster: the thumbnail of its last picture ("" the library's own folder);
    // nullptr for an album without pictures.
    [[nodiscard]] static std::shared_ptr<const ui::Image> posterImage(const std::string& album = "");
    // The picture upright and fitted into the screen's pixels (never enlarged), scale 1.
    [[nodiscard]] static std::shared_ptr<const ui::Image> fullScreenImage(const PhotoAsset& asset);

    // The picture's pixels as stored, with the EXIF orientation (1...8) that turns them upright.
    struct FullResolution {
        std::shared_ptr<const ui::Image> image;
        int orientation = 1;
    };
    // The stored picture at full size; an empty image when it cannot be read or decoded.
    [[nodiscard]] static FullResolution fullResolutionImage(const PhotoAsset& asset);
    // The picture file's size in bytes; 0 when it cannot be read.
    [[nodiscard]] static uint64_t sizeInBytes(const PhotoAsset& asset);

    // Saves a picture as a new JPEG file in the saved photos (kSavedPhotosAlbum), named
    // "IMG_0001.JPG" onwards with the first free number. Returns the new picture; nullopt, with
    // the reason in *error when given, when the person refused access, the image is empty or
    // the file cannot be written. An existing picture is never overwritten.
    [[nodiscard]] static std::optional<PhotoAsset> saveImage(const std::shared_ptr<const ui::Image>& image,
                                                             std::string* error = nullptr);
};

}  // namespace device
