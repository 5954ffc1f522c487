#pragma once

#include <memory>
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
// setting it is the home's "Photos"), its sub-folders being albums. Pictures are shown
// upright by their EXIF orientation. Whether the app may read it is the setting
// "device.photoLibraryAccess": "authorized" (the default), "denied", "restricted" or
// "notDetermined". Reads the folder afresh at every call; thread-safe.
class PhotoLibrary {
  public:
    // The title the library's own folder shows under, before the albums.
    static constexpr const char* kAllPhotosTitle = "相机胶卷";

    [[nodiscard]] static PhotoAuthorizationStatus authorizationStatus();
    // True unless the person refused it or it is restricted: a library never asked yet asks
    // on first use, and here the person agrees.
    [[nodiscard]] static bool mayRead();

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
};

}  // namespace device
