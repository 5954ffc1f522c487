#include "platform/device/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/Camera.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"
#include "tests/support/SettingsOverride.h"

using device::Camera;
using device::PhotoAsset;
using device::PhotoAuthorizationStatus;
using device::PhotoLibrary;
using kqx::testing::SettingsOverride;

namespace {

std::shared_ptr<const ui::Image> solid(uint32_t argb, int w = 8, int h = 8) {
    return ui::Image::fromPixels(w, h, std::vector<uint32_t>(size_t(w * h), argb));
}

void writePicture(const std::string& path, const std::shared_ptr<const ui::Image>& image) {
    ASSERT_TRUE(base::files::createDirectories(path.substr(0, path.find_last_of('/'))));
    ASSERT_TRUE(base::files::writeAtomically(path, *image->pngData()));
}

// JPEG bytes with an EXIF block saying how the camera was held, right after the start marker.
std::string withExifOrientation(const std::string& jpeg, uint16_t orientation) {
    std::string app1 = "\xFF\xE1";
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8) + std::string("\0\x01", 2) +  // one entry
                             std::string("\x01\x12\0\x03\0\0\0\x01", 8) +  // orientation, short
                             std::string(1, '\0') + char(orientation) + std::string(2, '\0') +
                             std::string(4, '\0');  // no next directory
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    return jpeg.substr(0, 2) + app1 + body + jpeg.substr(2);
}

TEST(PhotoLibraryTest, TheFolderComesFromASettingOrTheHome) {
    const std::string home = base::paths::home();
    EXPECT_EQ(PhotoLibrary::folder(), home + "/Photos");
    {
        SettingsOverride settings(R"({"device.photoLibraryFolder": "Pictures/Mine"})");
        EXPECT_EQ(PhotoLibrary::folder(), home + "/Pictures/Mine");
    }
    SettingsOverride settings(R"({"device.photoLibraryFolder": "/srv/photos"})");
    EXPECT_EQ(PhotoLibrary::folder(), "/srv/photos");
}

TEST(PhotoLibraryTest, AlbumsAreSubFoldersAndOnlyPicturesCount) {
    const std::string root = PhotoLibrary::folder();
    writePicture(root + "/b.png", solid(0xFF0000FF));
    writePicture(root + "/a.PNG", solid(0xFF00FF00));
    writePicture(root + "/.hidden.png", solid(0xFF00FF00));
    ASSERT_TRUE(base::files::writeAtomically(root + "/notes.txt", "not a picture"));
    writePicture(root + "/旅行/c.png", solid(0xFFFF0000));
    ASSERT_TRUE(base::files::createDirectories(root + "/Empty"));
    ASSERT_TRUE(base::files::createDirectories(root + "/.cache"));

    EXPECT_EQ(PhotoLibrary::albums(), (std::vector<std::string>{"Empty", "旅行"}));
    const std::vector<PhotoAsset> all = PhotoLibrary::allAssets();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (PhotoAsset{root + "/a.PNG", "", "a.PNG"}));
    EXPECT_EQ(all[1].fileName, "b.png");
    EXPECT_EQ(all[2], (PhotoAsset{root + "/旅行/c.png", "旅行", "c.png"}));
    EXPECT_TRUE(PhotoLibrary::assets("Empty").empty());

    auto picture = PhotoLibrary::image(all[2]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelColor(0, 0), ui::Color::rgb(1, 0, 0));
}

TEST(PhotoLibraryTest, AnAlbumNameNeverLeadsOutOfTheLibrary) {
    writePicture(base::paths::home() + "/outside.png", solid(0xFF000000));
    writePicture(PhotoLibrary::folder() + "/inside/x.png", solid(0xFF000000));
    for (const char* name : {"..", ".", "inside/..", "../Photos", "/"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PhotoLibrary::assets(name).empty());
    }
    EXPECT_EQ(PhotoLibrary::assets("inside").size(), 1u);
}

TEST(PhotoLibraryTest, AccessIsASetting) {
    struct Case {
        const char* settings;
        PhotoAuthorizationStatus status;
        bool mayRead;
    } cases[] = {
        {"{}", PhotoAuthorizationStatus::Authorized, true},
        {R"({"device.photoLibraryAccess": "authorized"})", PhotoAuthorizationStatus::Authorized, true},
        {R"({"device.photoLibraryAccess": "notDetermined"})", PhotoAuthorizationStatus::NotDetermined, true},
        {R"({"device.photoLibraryAccess": "denied"})", PhotoAuthorizationStatus::Denied, false},
        {R"({"device.photoLibraryAccess": "restricted"})", PhotoAuthorizationStatus::Restricted, false},
        {R"({"device.photoLibraryAccess": "yes please"})", PhotoAuthorizationStatus::Denied, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        SettingsOverride settings(c.settings);
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), c.status);
        EXPECT_EQ(PhotoLibrary::mayRead(), c.mayRead);
    }
}

TEST(PhotoLibraryTest, EachExifOrientationTurnsThePictureUpright) {
    // a b c
    // d e f
    const std::vector<uint32_t> abc = {1, 2, 3, 4, 5, 6};
    struct Case {
        int orientation;
        int width;
        std::vector<uint32_t> upright;
    } cases[] = {
        {1, 3, {1, 2, 3, 4, 5, 6}}, {2, 3, {3, 2, 1, 6, 5, 4}}, {3, 3, {6, 5, 4, 3, 2, 1}},
        {4, 3, {4, 5, 6, 1, 2, 3}}, {5, 2, {1, 4, 2, 5, 3, 6}}, {6, 2, {4, 1, 5, 2, 6, 3}},
        {7, 2, {6, 3, 5, 2, 4, 1}}, {8, 2, {3, 6, 2, 5, 1, 4}}, {9, 3, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        auto turned = device::pictures::upright(ui::Image::fromPixels(3, 2, abc), c.orientation);
        EXPECT_EQ(turned->pixelWidth(), c.width);
        EXPECT_EQ(turned->pixels(), c.upright);
    }
}

TEST(PhotoLibraryTest, APhotoTakenSidewaysIsShownUpright) {
    // 64 x 32, red in the top left quarter: held on its side (6), it shows 32 x 64 with the
    // red quarter top right.
    std::vector<uint32_t> pixels(64 * 32, 0xFF0000FF);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) pixels[size_t(y * 64 + x)] = 0xFFFF0000;
    const auto jpeg = ui::Image::fromPixels(64, 32, pixels)->jpegData(1.0);
    ASSERT_TRUE(jpeg);
    const std::string sideways = withExifOrientation(*jpeg, 6);
    EXPECT_EQ(device::pictures::exifOrientation(sideways), 6);
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder()));
    ASSERT_TRUE(base::files::writeAtomically(PhotoLibrary::folder() + "/sideways.jpg", sideways));

    auto picture = PhotoLibrary::image(PhotoLibrary::assets().at(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelWidth(), 32);
    EXPECT_EQ(picture->pixelHeight(), 64);
    EXPECT_GT(picture->pixelColor(24, 8).red, 0.8);
    EXPECT_GT(picture->pixelColor(8, 48).blue, 0.8);
}

TEST(PhotoLibraryTest, BrokenPicturesAreNoCrash) {
    const std::string jpegStart(
        "\xFF\xD8\xFF\xE1\x00\x10"
        "Exif\0\0MM\0*",
        16);
    for (const std::string& bytes :
         {std::string(), std::string("\xFF\xD8", 2), jpegStart, std::string("not a picture at all")}) {
        EXPECT_EQ(device::pictures::exifOrientation(bytes), 1);
    }
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder()));
    ASSERT_TRUE(base::files::writeAtomically(PhotoLibrary::folder() + "/broken.jpg", jpegStart));
    EXPECT_EQ(PhotoLibrary::image(PhotoLibrary::assets().at(0)), nullptr);
}

TEST(PhotoLibraryTest, TheCameraSeesWhatItIsHandedElseItsFolderElseTheFixture) {
    Camera& camera = Camera::shared();
    auto fixture = camera.currentFrame();
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->name(), Camera::kFixtureImage);

    SettingsOverride settings(R"({"device.cameraFolder": "Lens"})");
    const std::string lens = base::paths::home() + "/Lens";
    writePicture(lens + "/1.png", solid(0xFFFF0000));
    writePicture(lens + "/2.png", solid(0xFF0000FF));
    // Each picture stays kSecondsPerPicture, round and round.
    base::Clock::advance(Camera::kSecondsPerPicture -
                         std::fmod(base::Clock::uptime(), Camera::kSecondsPerPicture));
    auto first = camera.currentFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(camera.currentFrame(), first) << "a picture standing still is one object";
    base::Clock::advance(Camera::kSecondsPerPicture);
    auto second = camera.currentFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->pixelColor(0, 0), first->pixelColor(0, 0));
    base::Clock::advance(Camera::kSecondsPerPicture);
    EXPECT_EQ(camera.currentFrame(), first);

    auto handed = solid(0xFF00FF00);
    camera.setImage(handed);
    EXPECT_EQ(camera.currentFrame(), handed);
    EXPECT_EQ(camera.takePicture(), handed);
    camera.setImage(nullptr);
    EXPECT_EQ(camera.currentFrame(), first);

    EXPECT_FALSE(camera.isTorchOn());
    camera.setTorchOn(true);
    EXPECT_TRUE(camera.isTorchOn());
}

}  // namespace
