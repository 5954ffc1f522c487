/*
 * Puts small pictures into folders under the test home and asks PhotoLibrary to list, read, scale
 * and save them, with the picture helpers and the camera checked alongside. Paths start from
 * PhotoLibrary::folder() or the home, and a SettingsOverride changes folder or access rights for
 * the length of its scope. Tests that count files or expect a first free number rely on a home
 * that holds no pictures when they begin. The camera, the clock and the screen are shared objects,
 * so the order of steps on them matters.
 */
#include "platform/device/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/Camera.h"
#include "platform/device/PictureFiles.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"

using device::Camera;
using device::PhotoAsset;
using device::PhotoAuthorizationStatus;
using device::PhotoLibrary;
using kqx::testing::SettingsOverride;
using kqx::testing::withExifOrientation;

namespace {

// Fills a picture with one colour written as 0xAARRGGBB: 0xFFFF0000 is opaque red, which the album
// test reads back as rgb(1, 0, 0). The product w * h is taken as int, which is ample for the sizes
// used here.
std::shared_ptr<const ui::Image> solid(uint32_t argb, int w = 8, int h = 8) {
    return ui::Image::fromPixels(w, h, std::vector<uint32_t>(size_t(w * h), argb));
}

// The folder is what stands before the last slash, so the path must contain one. The bytes are PNG
// whatever the name ends in, even for IMG_0001.JPG. A failed assertion leaves just this helper and
// marks the test failed; the test itself runs on.
void writePicture(const std::string& path, const std::shared_ptr<const ui::Image>& image) {
    ASSERT_TRUE(base::files::createDirectories(path.substr(0, path.find_last_of('/'))));
    ASSERT_TRUE(base::files::writeAtomically(path, *image->pngData()));
}

TEST(PhotoLibraryTest, TheFolderComesFromASettingOrTheHome) {
    const std::string home = base::paths::home();
    EXPECT_EQ(PhotoLibrary::folder(), home + "/Photos");
    {
        // A relative setting is joined to the home. The braces end this override before the next
        // one is made, so the two never overlap.
        SettingsOverride settings(R"({"device.photoLibraryFolder": "Pictures/Mine"})");
        EXPECT_EQ(PhotoLibrary::folder(), home + "/Pictures/Mine");
    }
    // A path that starts with a slash is taken as it stands, without the home before it.
    SettingsOverride settings(R"({"device.photoLibraryFolder": "/srv/photos"})");
    EXPECT_EQ(PhotoLibrary::folder(), "/srv/photos");
}

TEST(PhotoLibraryTest, AlbumsAreSubFoldersAndOnlyPicturesCount) {
    const std::string root = PhotoLibrary::folder();
    writePicture(root + "/b.png", solid(0xFF0000FF));
    // The ending counts in capitals too, and the name must come back as written, not lowered.
    writePicture(root + "/a.PNG", solid(0xFF00FF00));
    writePicture(root + "/.hidden.png", solid(0xFF00FF00));
    ASSERT_TRUE(base::files::writeAtomically(root + "/notes.txt", "not a picture"));
    writePicture(root + "/旅行/c.png", solid(0xFFFF0000));
    // A folder without pictures is still an album, while a folder whose name starts with a dot is
    // none.
    ASSERT_TRUE(base::files::createDirectories(root + "/Empty"));
    ASSERT_TRUE(base::files::createDirectories(root + "/.cache"));

    EXPECT_EQ(PhotoLibrary::albums(), (std::vector<std::string>{"Empty", "旅行"}));
    const std::vector<PhotoAsset> all = PhotoLibrary::allAssets();
    // Five files were written, but .hidden.png and notes.txt drop out. The pictures lying directly
    // in the library come first, sorted by name and with an empty album, then those of the albums.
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
    // This picture lies one level above the library. If the name \"..\" were simply joined to the
    // folder, it would turn up as an asset.
    writePicture(base::paths::home() + "/outside.png", solid(0xFF000000));
    writePicture(PhotoLibrary::folder() + "/inside/x.png", solid(0xFF000000));
    for (const char* name : {"..", ".", "inside/..", "../Photos", "/"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PhotoLibrary::assets(name).empty());
    }
    // The plain name still works, so the empty answers above come from the form of the names and
    // not from a library that cannot be read.
    EXPECT_EQ(PhotoLibrary::assets("inside").size(), 1u);
}

// The status and the right to read are separate answers: notDetermined may read although nothing
// was granted yet. Without a setting access is granted, while a word that is not known, such as
// \"yes please\", counts as denied.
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
        // Made anew in each pass and gone at its end, so no case sees the setting of the one
        // before.
        SettingsOverride settings(c.settings);
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), c.status);
        EXPECT_EQ(PhotoLibrary::mayRead(), c.mayRead);
    }
}

TEST(PhotoLibraryTest, EachExifOrientationTurnsThePictureUpright) {
    // a b c
    // d e f
    const std::vector<uint32_t> abc = {1, 2, 3, 4, 5, 6};
    // The pixels 1 to 6 stand for a to f. Orientation 6 turns the picture a quarter clockwise: the
    // rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3, two wide. Orientations 5 to 8 swap width and
    // height, 2 to 4 keep them. The value 9 lies outside the range 1 to 8 and leaves the picture
    // as it was.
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
        // The pixels are one flat list, so the width is needed to tell three rows of two from two
        // rows of three.
        EXPECT_EQ(turned->pixelWidth(), c.width);
        EXPECT_EQ(turned->pixels(), c.upright);
    }
}

TEST(PhotoLibraryTest, APhotoTakenSidewaysIsShownUpright) {
    // 64 x 32, red in the top left quarter: held on its side (6), it shows 32 x 64 with the
    // red quarter top right.
    std::vector<uint32_t> pixels(64 * 32, 0xFF0000FF);
    // Red covers x 0 to 31 and y 0 to 15. Orientation 6 moves a stored pixel (x, y) to (31 - y,
    // x), so red ends up at x 16 to 31 and y 0 to 31.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) pixels[size_t(y * 64 + x)] = 0xFFFF0000;
    const auto jpeg = ui::Image::fromPixels(64, 32, pixels)->jpegData(1.0);
    ASSERT_TRUE(jpeg);
    const std::string sideways = withExifOrientation(*jpeg, 6);
    // Proves that the prepared file really carries the 6 before the library is judged by it.
    EXPECT_EQ(device::pictures::exifOrientation(sideways), 6);
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder()));
    ASSERT_TRUE(base::files::writeAtomically(PhotoLibrary::folder() + "/sideways.jpg", sideways));

    auto picture = PhotoLibrary::image(PhotoLibrary::assets().at(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelWidth(), 32);
    EXPECT_EQ(picture->pixelHeight(), 64);
    // The point (24, 8) comes from the stored pixel (8, 7) in the red, and (8, 48) from (48, 23)
    // in the blue. JPEG loses detail, so the test asks for a strong colour well inside an area and
    // not for an exact value.
    EXPECT_GT(picture->pixelColor(24, 8).red, 0.8);
    EXPECT_GT(picture->pixelColor(8, 48).blue, 0.8);
}

TEST(PhotoLibraryTest, BrokenPicturesAreNoCrash) {
    // An Exif segment that breaks off: its length field announces 16 bytes, but 12 are left
    // counting from that field. The size 16 must be given because the bytes contain zeros; without
    // it the string would end after four bytes. The literal is split so that the E of Exif is not
    // read as part of the hex escape before it.
    const std::string jpegStart(
        "\xFF\xD8\xFF\xE1\x00\x10"
        "Exif\0\0MM\0*",
        16);
    for (const std::string& bytes :
         {std::string(), std::string("\xFF\xD8", 2), jpegStart, std::string("not a picture at all")}) {
        // 1 means upright as stored, so a file without a readable orientation is shown unturned.
        EXPECT_EQ(device::pictures::exifOrientation(bytes), 1);
    }
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder()));
    ASSERT_TRUE(base::files::writeAtomically(PhotoLibrary::folder() + "/broken.jpg", jpegStart));
    // The broken file is still listed, since at(0) finds it; it fails when its pixels are wanted,
    // with null as the answer.
    EXPECT_EQ(PhotoLibrary::image(PhotoLibrary::assets().at(0)), nullptr);
}

TEST(PhotoLibraryTest, TheCameraSeesWhatItIsHandedElseItsFolderElseTheFixture) {
    Camera& camera = Camera::shared();
    // Nothing has been handed over and no folder is set at this point, so the built-in picture is
    // what remains.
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
    // The clock now stands on a whole multiple of the period: at an uptime of 2.3 periods the step
    // was 0.7. This frame thus has its full time ahead, and a change cannot fall between the two
    // calls below.
    auto first = camera.currentFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(camera.currentFrame(), first) << "a picture standing still is one object";
    base::Clock::advance(Camera::kSecondsPerPicture);
    auto second = camera.currentFrame();
    ASSERT_NE(second, nullptr);
    // Which picture is on show depends on the uptime, so the test compares the two colours instead
    // of naming one.
    EXPECT_NE(second->pixelColor(0, 0), first->pixelColor(0, 0));
    base::Clock::advance(Camera::kSecondsPerPicture);
    // Two pictures and two steps lead back to the start. The same object is expected again, even
    // though the other picture was shown in between.
    EXPECT_EQ(camera.currentFrame(), first);

    // A picture handed over goes before the folder, for the live frame and the taken picture
    // alike. Taking it away with null brings the folder back, and since the clock has not moved,
    // that is the first picture.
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

TEST(PhotoLibraryTest, SavingWritesANewJpegIntoTheSavedPhotos) {
    // The first free number: a picture already there under IMG_0001 keeps its bytes.
    writePicture(PhotoLibrary::folder() + "/IMG_0001.JPG", solid(0xFF00FF00));
    // Read before the save, so that the comparison below would notice an overwrite. The file holds
    // PNG bytes, but its name alone makes the number 1 taken.
    const auto kept = base::files::read(PhotoLibrary::folder() + "/IMG_0001.JPG");

    std::string error;
    const auto saved = PhotoLibrary::saveImage(solid(0xFFFF0000, 40, 20), &error);
    ASSERT_TRUE(saved) << error;
    // A saved picture belongs to no album, hence the empty second field.
    EXPECT_EQ(*saved, (PhotoAsset{PhotoLibrary::folder() + "/IMG_0002.JPG", "", "IMG_0002.JPG"}));
    EXPECT_EQ(base::files::read(PhotoLibrary::folder() + "/IMG_0001.JPG"), kept);
    const auto bytes = base::files::read(saved->path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8") << "a JPEG";
    auto back = PhotoLibrary::image(*saved);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixelWidth(), 40);
    EXPECT_EQ(back->pixelHeight(), 20);
    // The middle of the picture is tested with a margin, because saving as JPEG changes the
    // colours slightly.
    EXPECT_GT(back->pixelColor(20, 10).red, 0.9);
    // The error pointer may be left out. IMG_0002.JPG from the save above is now taken too, so the
    // number goes on to 3.
    EXPECT_EQ(PhotoLibrary::saveImage(solid(0xFF0000FF))->fileName, "IMG_0003.JPG");
    EXPECT_EQ(base::files::list(PhotoLibrary::folder()),
              (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}))
        << "nothing left aside";
}

TEST(PhotoLibraryTest, ASaveThatCannotHappenSaysWhyAndWritesNothing) {
    struct Case {
        const char* name;
        const char* settings;
        std::shared_ptr<const ui::Image> image;
    } cases[] = {
        {"refused", R"({"device.photoLibraryAccess": "denied"})", solid(0xFFFF0000)},
        {"restricted", R"({"device.photoLibraryAccess": "restricted"})", solid(0xFFFF0000)},
        {"no image", "{}", nullptr},
        {"library folder is a file", R"({"device.photoLibraryFolder": "taken"})", solid(0xFFFF0000)},
    };
    // Stands where the last case wants its library folder, so that folder can be neither created
    // nor written into.
    ASSERT_TRUE(base::files::writeAtomically(base::paths::home() + "/taken", "a file, not a folder"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsOverride settings(c.settings);
        std::string error;
        EXPECT_FALSE(PhotoLibrary::saveImage(c.image, &error));
        // A failed save must give a reason, whether it fails on access, on a missing image or on
        // the disk.
        EXPECT_FALSE(error.empty());
    }
    // The overrides ended with the loop, so this looks at the default folder, where the refused
    // saves and the one without an image would have gone.
    EXPECT_TRUE(base::files::list(PhotoLibrary::folder()).empty());
}

// A new user's phone has photos: without a folder of its own the library shows the demo albums,
// which become the home's own when the first picture is saved; the demo folder is never written.
TEST(PhotoLibraryTest, AFreshHomeShowsTheDemoAlbumsUntilItHoldsPicturesOfItsOwn) {
    const std::string demo = kqx::testing::demoDataFolder() + "/photos";
    const std::vector<std::string> demoAlbums = {"戒指", "手镯", "耳饰", "项链"};
    // folder() names the home's own folder even while the demo albums are on show, because that is
    // where a save goes.
    const std::string home = PhotoLibrary::folder();
    EXPECT_EQ(home, base::paths::home() + "/Photos");
    EXPECT_EQ(PhotoLibrary::albums(), demoAlbums);
    const auto rings = PhotoLibrary::assets("戒指");
    ASSERT_EQ(rings.size(), 4u);
    // Until the first save the paths point straight into the demo folder.
    EXPECT_EQ(rings[0], (PhotoAsset{demo + "/戒指/ring_01.jpg", "戒指", "ring_01.jpg"}));
    EXPECT_NE(PhotoLibrary::thumbnail(rings[0]), nullptr);
    EXPECT_EQ(PhotoLibrary::allAssets().size(), 13u);
    EXPECT_TRUE(PhotoLibrary::assets().empty()) << "the demo has albums only";

    // A folder the setting names is the library, empty or not.
    {
        // This folder does not exist, yet the demo albums do not step in for it: naming a folder
        // is enough to switch them off.
        SettingsOverride settings(R"({"device.photoLibraryFolder": "Pictures/Mine"})");
        EXPECT_TRUE(PhotoLibrary::albums().empty());
        EXPECT_TRUE(PhotoLibrary::allAssets().empty());
    }
    // An album folder without pictures is no picture of the home's.
    ASSERT_TRUE(base::files::createDirectories(home + "/Empty"));
    // The new folder Empty is not listed either: the home's folder is ignored as a whole until it
    // holds a picture.
    EXPECT_EQ(PhotoLibrary::albums(), demoAlbums);

    // The first save copies the 13 demo pictures into the home and adds the new one, which makes
    // 14. From then on the home's own folder is listed, so Empty appears beside the copied albums.
    const auto saved = PhotoLibrary::saveImage(solid(0xFFFF0000, 40, 20));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->path, home + "/IMG_0001.JPG");
    EXPECT_EQ(PhotoLibrary::albums(), (std::vector<std::string>{"Empty", "戒指", "手镯", "耳饰", "项链"}));
    EXPECT_EQ(PhotoLibrary::assets("戒指")[0].path, home + "/戒指/ring_01.jpg");
    EXPECT_EQ(PhotoLibrary::allAssets().size(), 14u);
    EXPECT_EQ(base::files::list(demo), demoAlbums);
    EXPECT_EQ(base::files::list(demo + "/戒指").size(), 4u) << "the demo folder is never written";

    // A home with pictures of its own shows only those.
    ASSERT_TRUE(base::files::remove(home + "/戒指/ring_01.jpg"));
    // Four copies less the removed one. The demo still has ring_01.jpg, but it does not fill the
    // gap.
    EXPECT_EQ(PhotoLibrary::assets("戒指").size(), 3u);
}

TEST(PhotoLibraryTest, ThumbnailsPostersScreenAndFullSizes) {
    // 600 x 400 stored on its side (6), red on its left half: upright 400 x 600, red on top.
    std::vector<uint32_t> pixels(600 * 400, 0xFF0000FF);
    // Orientation 6 moves a stored pixel (x, y) to (399 - y, x). The red columns 0 to 299
    // therefore become the upper 300 of 600 rows.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) pixels[size_t(y * 600 + x)] = 0xFFFF0000;
    const auto jpeg = ui::Image::fromPixels(600, 400, pixels)->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    const std::string sideways = withExifOrientation(*jpeg, 6);
    ASSERT_TRUE(base::files::createDirectories(PhotoLibrary::folder() + "/Rings"));
    ASSERT_TRUE(base::files::writeAtomically(PhotoLibrary::folder() + "/Rings/a.jpg", sideways));
    writePicture(PhotoLibrary::folder() + "/Rings/b.png", solid(0xFF00FF00, 30, 10));
    const auto rings = PhotoLibrary::assets("Rings");
    ASSERT_EQ(rings.size(), 2u);

    auto thumb = PhotoLibrary::thumbnail(rings[0]);
    ASSERT_NE(thumb, nullptr);
    // A thumbnail is square although the picture is 400 x 600. The points at y 10 and y 140 lie on
    // either side of the border between red and blue.
    EXPECT_EQ(thumb->pixelWidth(), PhotoLibrary::kThumbnailPixels);
    EXPECT_EQ(thumb->pixelHeight(), PhotoLibrary::kThumbnailPixels);
    EXPECT_GT(thumb->pixelColor(75, 10).red, 0.8) << "upright: red on top";
    EXPECT_GT(thumb->pixelColor(75, 140).blue, 0.8);

    auto poster = PhotoLibrary::posterImage("Rings");
    ASSERT_NE(poster, nullptr);
    // b.png sorts after a.jpg, so the green picture stands for the album. An album that does not
    // exist has no poster.
    EXPECT_GT(poster->pixelColor(5, 5).green, 0.9) << "the album's last picture";
    EXPECT_EQ(PhotoLibrary::posterImage("Nothing"), nullptr);

    // Fitted to the screen's pixels: 200 x 300 points at scale 1 holds 200 x 300 of 400 x 600.
    auto& screen = ui::Screen::main();
    // The screen is shared by the whole program, so its values are kept here to be put back.
    const auto bounds = screen.bounds();
    const double scale = screen.scale();
    // 400 x 600 into 200 x 400 gives the factors 0.5 and 0.67. The smaller one wins, hence 200 x
    // 300.
    screen.setBounds(ui::Rect::make(0, 0, 200, 400));
    screen.setScale(1);
    auto full = PhotoLibrary::fullScreenImage(rings[0]);
    auto small = PhotoLibrary::fullScreenImage(rings[1]);
    // Put back before the first assertion that can end the test, or a failure would leave later
    // tests with the small screen.
    screen.setBounds(bounds);
    screen.setScale(scale);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->pixelWidth(), 200);
    EXPECT_EQ(full->pixelHeight(), 300);
    EXPECT_GT(full->pixelColor(100, 20).red, 0.8);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixelWidth(), 30) << "never enlarged";

    // The one call here that does not turn the picture: it comes 600 wide as stored, with the
    // orientation beside it for the caller to apply.
    const auto stored = PhotoLibrary::fullResolutionImage(rings[0]);
    ASSERT_NE(stored.image, nullptr);
    EXPECT_EQ(stored.image->pixelWidth(), 600);
    EXPECT_EQ(stored.orientation, 6);
    EXPECT_EQ(PhotoLibrary::sizeInBytes(rings[0]), sideways.size());

    // An asset is a plain value and may name a file that is gone. The calls then answer with 0 or
    // null.
    const PhotoAsset missing{PhotoLibrary::folder() + "/gone.jpg", "", "gone.jpg"};
    EXPECT_EQ(PhotoLibrary::sizeInBytes(missing), 0u);
    EXPECT_EQ(PhotoLibrary::thumbnail(missing), nullptr);
    EXPECT_EQ(PhotoLibrary::fullScreenImage(missing), nullptr);
    EXPECT_EQ(PhotoLibrary::fullResolutionImage(missing).image, nullptr);
}

}  // namespace
