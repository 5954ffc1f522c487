#include "platform/device/PhotoLibrary.h"

#include "platform/base/Files.h"
#include "platform/base/Settings.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"

namespace device {
namespace {

constexpr const char* kFolderSetting = "device.photoLibraryFolder";
constexpr const char* kAccessSetting = "device.photoLibraryAccess";

// An album is one plain name: nothing that climbs out of the library or into a hidden folder.
bool isAlbumName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
    const std::string access = base::Settings::string(kAccessSetting, "authorized");
    if (access == "denied") return PhotoAuthorizationStatus::Denied;
    if (access == "restricted") return PhotoAuthorizationStatus::Restricted;
    if (access == "notDetermined") return PhotoAuthorizationStatus::NotDetermined;
    if (access == "authorized") return PhotoAuthorizationStatus::Authorized;
    // A value nobody knows grants nothing.
    return PhotoAuthorizationStatus::Denied;
}

bool PhotoLibrary::mayRead() {
    const auto status = authorizationStatus();
    return status == PhotoAuthorizationStatus::Authorized ||
           status == PhotoAuthorizationStatus::NotDetermined;
}

std::string PhotoLibrary::folder() {
    return pictures::folderFromSetting(kFolderSetting, "Photos");
}

std::vector<std::string> PhotoLibrary::albums() {
    const std::string root = folder();
    std::vector<std::string> names;
    for (const std::string& name : base::files::list(root)) {
        if (isAlbumName(name) && base::files::isDirectory(base::files::join(root, name)))
            names.push_back(name);
    }
    return names;
}

std::vector<PhotoAsset> PhotoLibrary::assets(const std::string& album) {
    if (!album.empty() && !isAlbumName(album)) return {};
    const std::string where = album.empty() ? folder() : base::files::join(folder(), album);
    std::vector<PhotoAsset> found;
    for (const std::string& name : base::files::list(where)) {
        const std::string path = base::files::join(where, name);
        if (pictures::isPictureFileName(name) && !base::files::isDirectory(path))
            found.push_back({path, album, name});
    }
    return found;
}

std::vector<PhotoAsset> PhotoLibrary::allAssets() {
    std::vector<PhotoAsset> all = assets();
    for (const std::string& album : albums()) {
        auto more = assets(album);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

std::shared_ptr<const ui::Image> PhotoLibrary::image(const PhotoAsset& asset) {
    return pictures::uprightImageWithContentsOfFile(asset.path);
}

}  // namespace device
