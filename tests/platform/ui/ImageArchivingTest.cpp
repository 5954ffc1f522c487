/*
 * Checks that images held by an archived object survive a round trip through the keyed archive,
 * and that bad image bytes fail the unarchiving. A small test class passes its two images to the
 * image helpers under fixed keys; one test archives and restores it, the other feeds in an archive
 * written by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/ObjectArchive.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageArchiving.h"

using base::archive::KeyedArchiver;
using base::archive::KeyedUnarchiver;

namespace {

// A content with a thumbnail and an original picture, as an image message keeps them.
struct Picture : base::archive::Coding {
    std::shared_ptr<const ui::Image> thumbnailImage;
    std::shared_ptr<const ui::Image> originalImage;
    // The same name is passed to registerClass and written as the class in the hand-made archive;
    // the three must agree.
    std::string archiveClassName() const override { return "TestPicture"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        ui::encodeImage(coder, thumbnailImage, "thumbnailImage");
        ui::encodeImage(coder, originalImage, "originalImage");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        thumbnailImage = ui::decodeImage(coder, "thumbnailImage");
        originalImage = ui::decodeImage(coder, "originalImage");
    }
};

// Every pixel differs, with transparency, so that a lossy or shifted copy shows.
std::shared_ptr<const ui::Image> gradient(int width, int height) {
    std::vector<uint32_t> argb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha alternates like a chessboard and colours are multiplied by it: in a 24-wide
            // picture, x = 12, y = 0 has alpha 128 and red 127 * 128 / 255 = 63, so red never
            // exceeds alpha.
            const uint32_t a = (x + y) % 2 ? 0xFFu : 0x80u;
            const uint32_t r = uint32_t(x * 255 / width) * a / 255, g = uint32_t(y * 255 / height) * a / 255;
            argb.push_back(a << 24 | r << 16 | g << 8);
        }
    return ui::Image::fromPixels(width, height, std::move(argb));
}

}  // namespace

TEST(ImageArchiving, ImagesComeBackPixelForPixelAsPNG) {
    // Registered in each test so that either can run alone.
    base::archive::registerClass<Picture>("TestPicture");
    Picture picture;
    picture.thumbnailImage = gradient(24, 12);
    std::optional<std::string> data = KeyedArchiver::archivedDataWithRootObject(picture);
    ASSERT_TRUE(data);
    EXPECT_NE(data->find("\"png\""), std::string::npos);

    base::archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(result) << result.error;
    auto back = result.as<Picture>();
    ASSERT_TRUE(back->thumbnailImage);
    EXPECT_EQ(back->thumbnailImage->pixelWidth(), 24);
    EXPECT_EQ(back->thumbnailImage->pixelHeight(), 12);
    // Compares whole pixel values, so a change in alpha or order fails as well as one in colour.
    EXPECT_EQ(back->thumbnailImage->pixels(), picture.thumbnailImage->pixels());
    EXPECT_EQ(back->originalImage, nullptr);  // no image stored, none read
}

TEST(ImageArchiving, BytesThatAreNoImageFailTheArchive) {
    base::archive::registerClass<Picture>("TestPicture");
    // The JSON, class name and base64 are all well formed, leaving the decoded bytes as the only
    // fault; the error must name the field that holds them.
    const std::string data = R"({"kqx.keyedArchive": 1, "root": {"object": {"class": "TestPicture", "fields": {
        "thumbnailImage": {"png": ")" + base::crypto::base64Encode("not a picture") + R"("}}}}})";
    base::archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(data);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("\"thumbnailImage\" holds bytes that are no image"), std::string::npos)
        << result.error;
}
