/*
 * Pins the helper functions of VXUtilities: Base64 in both directions, image scaling and JPEG
 * compression, sandbox folders, and the device and network facts named for the connect packet.
 * Image tests draw their own bitmaps and then compare pixel sizes, alpha values or JPEG lengths,
 * so no picture files are needed. Device, network and clock tests first set process-wide state
 * through DeviceFacts, Reachability, SettingsOverride and Clock, then read it back through the
 * helpers. Within those tests the order of steps matters, since a value stays set for the checks
 * that follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXUtilities.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/device/DeviceFacts.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Image.h"
#include "tests/support/SettingsOverride.h"

using ImagePtr = VXUtilities::ImagePtr;

namespace {

// A single opaque colour, with alpha in the top byte, so that any transparent pixel in a result
// must come from the scaling. Width is widened to size_t before the multiplication so that the
// product is not computed in int.
ImagePtr solid(int width, int height, double scale = 1) {
    return ui::Image::fromPixels(width, height, std::vector<uint32_t>(size_t(width) * height, 0xFF3366CCu), scale);
}

// Pixels a JPEG encoder cannot squeeze much, so that quality shows in the length.
ImagePtr noise(int width, int height) {
    // A linear congruential generator with a fixed start value gives the same pixels on each run,
    // so length comparisons are repeatable. The unsigned arithmetic wraps by definition. The
    // lowest eight bits of the state are shifted out because they repeat after short periods, and
    // alpha is forced to opaque.
    std::vector<uint32_t> argb(size_t(width) * height);
    uint32_t state = 12345;
    for (auto& pixel : argb) {
        state = state * 1103515245u + 12345u;
        pixel = 0xFF000000u | (state >> 8 & 0xFFFFFFu);
    }
    return ui::Image::fromPixels(width, height, std::move(argb));
}

// A missing image gives -1 by -1, a size no image has, so a comparison fails with a readable
// message and no null pointer is followed.
ui::Size pixelSize(const ImagePtr& image) {
    return image ? ui::Size{double(image->pixelWidth()), double(image->pixelHeight())} : ui::Size{-1, -1};
}

// Decodes the JPEG again, so the size is that of the picture really written; absent data and
// undecodable data both give -1 by -1.
ui::Size jpegSize(const std::optional<std::string>& jpeg) {
    if (!jpeg) return {-1, -1};
    return pixelSize(ui::Image::withData(*jpeg));
}

// An image scaled into a target, and the pixel size that comes out.
struct SizeCase {
    const char* name;
    ImagePtr image;
    ui::Size target;
    // In pixels, which equal points where the result has scale 1.
    ui::Size result;
};

// Pixels lie row by row, so (x, y) is at y * width + x, and the top byte is alpha. The image must
// not be null and the point must lie inside it, as nothing is checked here.
uint8_t alphaAt(const ImagePtr& image, int x, int y) {
    return uint8_t(image->pixels()[size_t(y) * image->pixelWidth() + x] >> 24);
}

}  // namespace

TEST(VXUtilities, Base64DecodingSkipsOnlyWhiteSpaceAndEqualsSigns) {
    struct Case {
        const char* name;
        std::string text;
        // No value means the text was refused, which differs from an empty text that decodes to no
        // bytes.
        std::optional<std::string> bytes;
    };
    // White space and equals signs count for nothing, wherever they stand; what remains is read in
    // groups of four. Two left over give one byte and three give two, but a single one carries
    // just 6 bits and makes the whole text invalid: "TWFu=T==" is read as "TWFuT" and refused. Any
    // other character also refuses the whole text. The case with the NUL byte passes its length of
    // 5, since a plain literal would end before that byte.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"four characters", "TWFu", "Man"},
        {"one filling sign", "TWE=", "Ma"},
        {"two filling signs", "TQ==", "M"},
        {"three characters unfilled give two bytes", "TWE", "Ma"},
        {"two characters unfilled give one byte", "TQ", "M"},
        {"one leftover character", "TWFuT", std::nullopt},
        {"one character alone", "T", std::nullopt},
        {"one leftover behind filling", "TWFu=T==", std::nullopt},
        {"equals sign in the middle", "TW=Fu", "Man"},
        {"equals signs around and between groups", "=TWFu==TWFu=", "ManMan"},
        {"only equals signs", "====", ""},
        {"white space anywhere", " T W\tF\nu\r\v\f", "Man"},
        {"white space between filling", "TQ= =", "M"},
        {"URL-safe minus", "TWF-", std::nullopt},
        {"URL-safe underscore", "TWF_", std::nullopt},
        {"dot", "TW.Fu", std::nullopt},
        {"NUL byte", std::string("TWFu\0", 5), std::nullopt},
        {"non-ASCII letter", "TWFuü", std::nullopt},
        {"byte above 127", "TWFu\x80", std::nullopt},
        {"all 64 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
         std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7"
                     "\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                     48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VXUtilities::dataWithBase64EncodedString(c.text), c.bytes);
    }
}

TEST(VXUtilities, Base64EncodingPadsTheLastGroupAndBreaksNoLines) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The bytes FF FE give two groups of 63 and so show that the standard alphabet with '/' is
    // used. The single zero byte is built by count because a literal "\0" would make an empty
    // string.
    const std::vector<Case> cases = {
        {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"\xff\xfe", "//4="}, {std::string(1, '\0'), "AA=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VXUtilities::base64EncodedStringFrom(c.bytes), c.text);
    }

    std::string every;
    // Three passes over the 256 byte values put each value once at each of the three places in a
    // Base64 group, as 256 leaves 1 when divided by 3. The extra byte makes 769, so the last group
    // needs padding.
    for (int i = 0; i < 256 * 3 + 1; ++i) every.push_back(char(i % 256));
    const std::string text = VXUtilities::base64EncodedStringFrom(every);
    // Each started group of three bytes gives four characters: (769 + 2) / 3 is 257 groups, hence
    // 1028 characters.
    EXPECT_EQ(text.size(), 4 * ((every.size() + 2) / 3));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(VXUtilities::dataWithBase64EncodedString(text), every);
}

TEST(VXUtilities, AspectFitScalesByTheSmallerRatioWithoutPadding) {
    // The factor is the smaller of the two ratios: 200x100 into 100x100 has 0.5 and 1, so 0.5
    // gives 100x50, and into 400x400 it has 2 and 4, so 2 gives 400x200. The image at scale 2
    // measures 100x50 points, so its factor is 1 and the result has half its pixels.
    const std::vector<SizeCase> cases = {
        {"200x100 into 100x100", solid(200, 100), {100, 100}, {100, 50}},
        {"200x100 into 400x400 grows", solid(200, 100), {400, 400}, {400, 200}},
        {"100x200 into 100x100", solid(100, 200), {100, 100}, {50, 100}},
        {"sizes are in points: 200x100 pixels at scale 2", solid(200, 100, 2), {100, 100}, {100, 50}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr scaled = VXUtilities::imageByScalingAndCropSize(c.image, c.target);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(pixelSize(scaled), c.result);
        // Results have scale 1 even when the source had 2, so their points and pixels agree.
        EXPECT_EQ(scaled->scale(), 1.0);
    }
    EXPECT_EQ(VXUtilities::imageByScalingAndCropSize(nullptr, {100, 100}), nullptr);
    // One side of zero is enough to refuse the target.
    EXPECT_EQ(VXUtilities::imageByScalingAndCropSize(solid(200, 100), {0, 100}), nullptr);
    // A bitmap of an absurd size is refused, not allocated.
    EXPECT_EQ(VXUtilities::imageByScalingAndCropSize(solid(200, 100), {1e6, 1e6}), nullptr);
    // The refusal to scale carries through to the compressing function, which then gives no data
    // and does not fall back to the unscaled image.
    EXPECT_EQ(VXUtilities::compressedImageAndScalingSizeTargetSizeMaxDataLen(solid(200, 100), {1e6, 1e6}, 100),
              std::nullopt);
    // The limit concerns the canvas, not the source: two pixels are asked onto 10,000,000,000,
    // about 40 GB at four bytes each.
    EXPECT_EQ(VXUtilities::scaleToSize({1e5, 1e5}, solid(2, 1)), nullptr);

    // Both 0.5 and 1.5 are exact in a float, so the expected sizes need no rounding.
    EXPECT_EQ(pixelSize(VXUtilities::scaleImage(solid(200, 100), 0.5f)), (ui::Size{100, 50}));
    EXPECT_EQ(pixelSize(VXUtilities::scaleImage(solid(200, 100), 1.5f)), (ui::Size{300, 150}));
    EXPECT_EQ(VXUtilities::scaleImage(solid(200, 100), 0), nullptr);
    EXPECT_EQ(VXUtilities::scaleImage(nullptr, 1), nullptr);
}

TEST(VXUtilities, ScaleToSizeCentresTheFittedImageOnTransparentMargins) {
    // 200x100 into 100x100: 100x50 at y 25.
    ImagePtr square = VXUtilities::scaleToSize({100, 100}, solid(200, 100));
    ASSERT_TRUE(square);
    EXPECT_EQ(pixelSize(square), (ui::Size{100, 100}));
    // The image covers rows 25 to 74. Checking the row on each side of both edges catches a shift
    // by a single pixel.
    EXPECT_EQ(alphaAt(square, 50, 24), 0);
    EXPECT_EQ(alphaAt(square, 50, 25), 0xFF);
    EXPECT_EQ(alphaAt(square, 0, 74), 0xFF);
    EXPECT_EQ(alphaAt(square, 99, 75), 0);

    // 200x100 into 50x80: 50x25, the free 55 points halved and truncated to 27.
    ImagePtr tall = VXUtilities::scaleToSize({50, 80}, solid(200, 100));
    ASSERT_TRUE(tall);
    EXPECT_EQ(pixelSize(tall), (ui::Size{50, 80}));
    // Rows 27 to 51 are covered, as 27 + 25 is 52. The odd point goes to the lower margin, which
    // is 28 high against 27 above.
    EXPECT_EQ(alphaAt(tall, 25, 26), 0);
    EXPECT_EQ(alphaAt(tall, 25, 27), 0xFF);
    EXPECT_EQ(alphaAt(tall, 25, 51), 0xFF);
    EXPECT_EQ(alphaAt(tall, 25, 52), 0);

    // 100x200 into 100x100: 50x100 at x 25.
    ImagePtr wide = VXUtilities::scaleToSize({100, 100}, solid(100, 200));
    // The same edge check for side margins: columns 25 to 74 are covered.
    EXPECT_EQ(alphaAt(wide, 24, 50), 0);
    EXPECT_EQ(alphaAt(wide, 25, 50), 0xFF);
    EXPECT_EQ(alphaAt(wide, 74, 50), 0xFF);
    EXPECT_EQ(alphaAt(wide, 75, 50), 0);

    EXPECT_EQ(VXUtilities::scaleToSize({100, 100}, nullptr), nullptr);
    EXPECT_EQ(VXUtilities::scaleToSize({0, 0}, solid(10, 10)), nullptr);
}

TEST(VXUtilities, PercentCompressionScalesUnlessTheTargetIsLargerBothWays) {
    // Scaling is skipped when the target is larger in both width and height, which keeps small
    // pictures from growing. With one side equal, as for 200x100 into 400x100, scaling runs but
    // the smaller ratio is 1, so the size stays. For 300x50 the ratios are 1.5 and 0.5, and 0.5
    // gives 100x50.
    const std::vector<SizeCase> cases = {
        {"100x100 into 200x200 is not scaled", solid(100, 100), {200, 200}, {100, 100}},
        {"100x100 into 100x200 is scaled (width not larger)", solid(100, 100), {100, 200}, {100, 100}},
        {"200x100 into 400x400 is not enlarged", solid(200, 100), {400, 400}, {200, 100}},
        {"200x100 into 400x100 is scaled", solid(200, 100), {400, 100}, {200, 100}},
        {"200x100 into 300x50 shrinks", solid(200, 100), {300, 50}, {100, 50}},
        {"200x100 into 100x100 shrinks", solid(200, 100), {100, 100}, {100, 50}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jpegSize(VXUtilities::compressedImageAndScalingSizeTargetSizePercent(c.image, c.target, 0.3f)),
                  c.result);
    }
    EXPECT_EQ(VXUtilities::compressedImageAndScalingSizeTargetSizePercent(nullptr, {100, 100}, 0.3f), std::nullopt);

    // The quality is the one given.
    ImagePtr busy = noise(120, 120);
    // 120x120 is smaller than the target both ways, so no scaling takes place and the bytes must
    // equal those of a direct compression at the same quality.
    EXPECT_EQ(VXUtilities::compressedImageAndScalingSizeTargetSizePercent(busy, {200, 200}, 0.3f),
              VXUtilities::compressedImage(busy, 0.3f));
    // Guards the comparison above: if quality had no effect on this picture, equal bytes would
    // prove nothing about the quality passed on.
    EXPECT_LT(VXUtilities::compressedImage(busy, 0.1f)->size(), VXUtilities::compressedImage(busy, 0.9f)->size());
}

TEST(VXUtilities, LengthBoundCompressionEncodesOnceMoreAtTheRatio) {
    ImagePtr busy = noise(160, 160);
    // The longest JPEG of this picture serves as the yardstick, so the limits below adapt to
    // whatever length the encoder gives.
    const std::string best = *VXUtilities::compressedImage(busy, 1.0f);

    // Short enough: the quality-1 JPEG itself.
    EXPECT_EQ(VXUtilities::compressedImageWithMaxDataLength(busy, best.size()), best);
    // Too long: once more at maximum / length, whatever comes out.
    const size_t quarter = best.size() / 4;
    std::optional<std::string> bounded = VXUtilities::compressedImageWithMaxDataLength(busy, quarter);
    ASSERT_TRUE(bounded);
    // The quality is the limit divided by the first length, here about 0.25, and the bytes must
    // match an encoding done directly with it.
    EXPECT_EQ(bounded, busy->jpegData(double(quarter) / double(best.size())));
    EXPECT_LT(bounded->size(), best.size());
    // The limit steers the quality and is no hard bound: there is one further attempt, no loop and
    // no shrinking. With 10 bytes allowed the result is therefore longer than 10 and still
    // 160x160, so callers must not rely on the length.
    std::optional<std::string> tiny = VXUtilities::compressedImageWithMaxDataLength(busy, 10);
    ASSERT_TRUE(tiny);
    EXPECT_GT(tiny->size(), 10u);
    EXPECT_EQ(jpegSize(tiny), (ui::Size{160, 160}));
    EXPECT_EQ(VXUtilities::compressedImageWithMaxDataLength(nullptr, 10), std::nullopt);

    // With aspect-fit scaling first.
    EXPECT_EQ(jpegSize(VXUtilities::compressedImageAndScalingSizeTargetSizeMaxDataLen(noise(200, 100), {100, 100},
                                                                                      1'000'000)),
              (ui::Size{100, 50}));
    // Unlike the variant that takes a quality, this one also enlarges: 200x100 into 400x400
    // becomes 400x200. The generous length limit keeps the second encoding out of the picture.
    EXPECT_EQ(jpegSize(VXUtilities::compressedImageAndScalingSizeTargetSizeMaxDataLen(noise(200, 100), {400, 400},
                                                                                      1'000'000)),
              (ui::Size{400, 200}));
}

TEST(VXUtilities, FoldersSitInTheSandbox) {
    EXPECT_EQ(VXUtilities::applicationDocumentsDirectory(), base::paths::documents());
    EXPECT_EQ(VXUtilities::vexaDocumentsDirectory(), base::paths::documents() + "/io.vexaro");
    EXPECT_EQ(VXUtilities::vexaImageCacheDirectory(), base::paths::caches() + "/Vexaro");

    const std::string path = base::files::join(base::paths::documents(), "kept.jpg");
    // The file has to exist before it can be marked; the same call on a missing path reports
    // false.
    ASSERT_TRUE(base::files::writeAtomically(path, "jpeg"));
    EXPECT_TRUE(VXUtilities::excludeBackupKeyForURL(path));
    EXPECT_FALSE(VXUtilities::excludeBackupKeyForURL(path + ".missing"));
}

TEST(VXUtilities, DeviceModelNamesTheMachine) {
    struct Case {
        const char* machine;
        const char* model;
    };
    // Rows are matched on the complete machine name: "iPhone3,2" and "iPhone3,3" share a product
    // name but differ in the model number. A name without a row, the empty one included, is handed
    // back unchanged.
    const std::vector<Case> cases = {
        {"iPhone1,1", "iPhone 2G (A1203)"},
        {"iPhone3,2", "iPhone 4 (A1332)"},
        {"iPhone3,3", "iPhone 4 (A1349)"},
        {"iPhone5,4", "iPhone 5c (A1507/A1516/A1526/A1529)"},
        {"iPhone7,1", "iPhone 6 Plus (A1522/A1524)"},
        {"iPhone7,2", "iPhone 6 (A1549/A1586)"},
        {"iPod5,1", "iPod Touch 5G (A1421/A1509)"},
        {"iPad2,4", "iPad 2 (A1395+New Chip)"},
        {"iPad4,6", "iPad Mini 2G (A1491)"},
        {"i386", "iPhone Simulator"},
        {"x86_64", "iPhone Simulator"},
        {"iPhone9,1", "iPhone9,1"},  // not in the table: as it is
        {"aarch64", "aarch64"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(VXUtilities::deviceModelForMachine(c.machine), c.model);
        // Sets the machine name for the whole process, so that currentDeviceModel must reach the
        // same answer from the device facts as the direct lookup did from its argument.
        device::DeviceFacts::setMachine(c.machine);
        EXPECT_EQ(VXUtilities::currentDeviceModel(), c.model);
    }
}

TEST(VXUtilities, CarrierNetworkVersionAndTimeForTheConnectPacket) {
    // Has to come before the first setCarrier call, as it checks the state with no carrier set.
    EXPECT_EQ(VXUtilities::currentCarrier(), "");  // no SIM
    device::DeviceFacts::setCarrier("460", "01");
    // The two codes are joined without a separator, "460" and "01" giving "46001"; without the
    // second code the first stands alone.
    EXPECT_EQ(VXUtilities::currentCarrier(), "46001");
    device::DeviceFacts::setCarrier("460", std::nullopt);
    EXPECT_EQ(VXUtilities::currentCarrier(), "460");

    auto& reachability = net::Reachability::shared();
    // No radio technology is set yet, so the general name "WWAN" is the answer. Once one is set,
    // its name replaces it.
    reachability.setStatusForTesting(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(VXUtilities::currentNetWork(), "WWAN");
    device::DeviceFacts::setRadioAccessTechnology("CTRadioAccessTechnologyLTE");
    EXPECT_EQ(VXUtilities::currentNetWork(), "CTRadioAccessTechnologyLTE");
    // The radio technology stays set from above, which shows that it counts for mobile connections
    // and is ignored on Wi-Fi and without a network.
    reachability.setStatusForTesting(net::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(VXUtilities::currentNetWork(), "WIFI");
    reachability.setStatusForTesting(net::NetworkStatus::NotReachable);
    EXPECT_EQ(VXUtilities::currentNetWork(), "VX_NotReachable");

    EXPECT_EQ(VXUtilities::currentSystemVersion(), "10.3");
    // This object must live until the end of the test, because the time check below needs its time
    // zone as well.
    kqx::testing::SettingsOverride settings(R"({"device.systemVersion": "9.3.5", "app.timeZone": "Asia/Shanghai"})");
    EXPECT_EQ(VXUtilities::currentSystemVersion(), "9.3.5");

    base::Clock::setNow(1'700'000'000);  // 2023-11-14 22:13:20 UTC
    // Shanghai is eight hours ahead of UTC, so 22:13:20 becomes 06:13:20 on the next day; the
    // changed date shows that the zone is applied to the whole time stamp.
    EXPECT_EQ(VXUtilities::currentSystemTime(), "2023-11-15 06:13:20");
}
