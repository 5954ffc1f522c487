#include "platform/device/PhotoLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/Settings.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#ifndef KQX_DEMO_PHOTOS_FOLDER
#define KQX_DEMO_PHOTOS_FOLDER ""
#endif

namespace device {
namespace {

constexpr const char* kLibraryFolderSetting = "device.photoLibraryFolder";
constexpr const char* kAccessSetting = "device.photoLibraryAccess";

// An album is one plain name: nothing that climbs out of the library or into a hidden folder.
bool isAlbumName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

constexpr double kSavedJpegQuality = 0.9;

// Saves of this process one at a time, so two never pick the same free name.
std::mutex gSaveMutex;

bool holdsPictures(const std::string& root) {
    for (const std::string& name : base::files::list(root)) {
        const std::string path = base::files::join(root, name);
        if (pictures::isPictureFileName(name) && !base::files::isDirectory(path)) return true;
        if (isAlbumName(name) && base::files::isDirectory(path))
            for (const std::string& inside : base::files::list(path))
                if (pictures::isPictureFileName(inside)) return true;
    }
    return false;
}

// Where the pictures are read from: the library's folder, or, while no setting names one and the
// home's holds no picture yet, the demo albums, so that a new user has photos to post and send.
std::string readFolder() {
    const std::string own = PhotoLibrary::folder();
    const std::string demo = KQX_DEMO_PHOTOS_FOLDER;
    if (demo.empty() || !base::Settings::string(kLibraryFolderSetting).empty() || holdsPictures(own))
        return own;
    return demo;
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
    return pictures::folderFromSetting(kLibraryFolderSetting, "Photos");
}

std::vector<std::string> PhotoLibrary::albums() {
    const std::string root = readFolder();
    std::vector<std::string> names;
    for (const std::string& name : base::files::list(root)) {
        if (isAlbumName(name) && base::files::isDirectory(base::files::join(root, name)))
            names.push_back(name);
    }
    return names;
}

std::vector<PhotoAsset> PhotoLibrary::assets(const std::string& album) {
    if (!album.empty() && !isAlbumName(album)) return {};
    const std::string root = readFolder();
    const std::string where = album.empty() ? root : base::files::join(root, album);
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

std::shared_ptr<const ui::Image> PhotoLibrary::thumbnail(const PhotoAsset& asset, int side) {
    if (side <= 0) return nullptr;
    const auto bytes = base::files::read(asset.path);
    if (!bytes) return nullptr;
    auto decoded = ui::Image::withDataCovering(*bytes, side, side);
    if (!decoded) return nullptr;
    // The square of an upright picture is the turned square of the stored one.
    auto square = decoded->scaledToFillAndCropped({double(side), double(side)}, 1);
    return pictures::upright(square, pictures::exifOrientation(*bytes));
}

std::shared_ptr<const ui::Image> PhotoLibrary::posterImage(const std::string& album) {
    const auto pictures = assets(album);
    if (pictures.empty()) return nullptr;
    return thumbnail(pictures.back());
}

std::shared_ptr<const ui::Image> PhotoLibrary::fullScreenImage(const PhotoAsset& asset) {
    const auto bytes = base::files::read(asset.path);
    if (!bytes) return nullptr;
    const auto& screen = ui::Screen::main();
    const int orientation = pictures::exifOrientation(*bytes);
    const double screenW = std::round(screen.bounds().width() * screen.scale());
    const double screenH = std::round(screen.bounds().height() * screen.scale());
    // Decoded only as large as the screen needs, in the stored picture's own axes.
    const bool sideways = orientation >= 5;
    auto decoded = ui::Image::withDataCovering(*bytes, int(sideways ? screenH : screenW),
                                               int(sideways ? screenW : screenH));
    auto upright = pictures::upright(decoded, orientation);
    if (!upright) return nullptr;
    const double w = upright->pixelWidth();
    const double h = upright->pixelHeight();
    if (w <= screenW && h <= screenH) return upright->withScale(1);
    const double factor = std::min(screenW / w, screenH / h);
    const ui::Size fitted{std::max(1.0, std::round(w * factor)), std::max(1.0, std::round(h * factor))};
    return upright->scaledToSize(fitted, 1);
}

PhotoLibrary::FullResolution PhotoLibrary::fullResolutionImage(const PhotoAsset& asset) {
    const auto bytes = base::files::read(asset.path);
    if (!bytes) return {};
    return {ui::Image::withData(*bytes), pictures::exifOrientation(*bytes)};
}

uint64_t PhotoLibrary::sizeInBytes(const PhotoAsset& asset) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(asset.path, failed)) return 0;
    const auto size = std::filesystem::file_size(asset.path, failed);
    return failed ? 0 : uint64_t(size);
}

std::optional<PhotoAsset> PhotoLibrary::saveImage(const std::shared_ptr<const ui::Image>& image,
                                                  std::string* error) {
    auto fail = [error](const char* reason) -> std::optional<PhotoAsset> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (!mayRead()) return fail("access to the photo library was refused");
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return fail("no picture to save");
    const auto jpeg = image->jpegData(kSavedJpegQuality);
    if (!jpeg) return fail("the picture cannot be encoded");

    std::lock_guard lock(gSaveMutex);
    const std::string where = folder();
    const std::string shown = readFolder();
    if (!base::files::isDirectory(where) && !base::files::createDirectories(where))
        return fail("the photo library's folder cannot be made");
    // The demo albums the person has seen become the home's own before the first picture lands
    // there: the library keeps showing them, and the demo folder itself is never written.
    if (shown != where) {
        std::error_code failed;
        std::filesystem::copy(
            shown, where,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, failed);
        if (failed) return fail("the demo albums cannot be copied into the photo library");
    }
    // Written aside first, then linked under the first free name: a link never replaces a
    // picture that is there, not even one another process has just saved.
    const std::string aside = base::files::join(where, ".saving-" + std::to_string(::getpid()) + ".jpg");
    if (!base::files::writeAtomically(aside, *jpeg)) return fail("the picture cannot be written");
    for (int number = 1; number < 1'000'000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", number);
        const std::string path = base::files::join(where, name);
        if (base::files::exists(path)) continue;
        std::error_code failed;
        std::filesystem::create_hard_link(aside, path, failed);
        if (failed == std::errc::file_exists) continue;
        base::files::remove(aside);
        if (failed) return fail("the picture cannot be written");
        return PhotoAsset{path, kSavedPhotosAlbum, name};
    }
    base::files::remove(aside);
    return fail("the photo library has no free name left");
}

}  // namespace device
