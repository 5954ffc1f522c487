/*
 * Makes pictures with known codes and checks that QRCodeReader::decode gives the same texts back.
 * The cases cover long and non-Latin text, pictures without a code, two codes side by side and
 * transparent backgrounds.
 */
#include "platform/device/QRCodeReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Image.h"
#include "tests/support/ScannerTesting.h"

using device::DecodedCode;
using device::QRCodeReader;
using kqx::testing::composed;
using kqx::testing::qrCodeImage;

namespace {

// Sorts the texts, so the tests do not depend on the order in which the decoder finds the codes.
std::vector<std::string> textsOf(const std::vector<DecodedCode>& codes) {
    std::vector<std::string> texts;
    for (const auto& code : codes) texts.push_back(code.text);
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(QRCodeReaderTest, ReadsBackWhatACodeHolds) {
    const std::string cases[] = {
        "hello",
        "https://example.com/a?b=1&c=%E4%BD%A0",
        "宽桥轩：珠宝行业的招聘平台",
        "😀 emoji and 中文 mixed",
        std::string(300, 'x') + "end",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        auto image = qrCodeImage(text);
        ASSERT_NE(image, nullptr);
        const auto codes = QRCodeReader::decode(*image);
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_EQ(codes[0].text, text);
        EXPECT_EQ(codes[0].type, "QR-Code");
    }
}

TEST(QRCodeReaderTest, APictureWithoutACodeGivesNothing) {
    EXPECT_TRUE(QRCodeReader::decode(*ui::Image::withColor(ui::Color::white(), {200, 200})).empty());
    // Pixels of 0 are fully transparent, a blank picture of another kind than the white one.
    EXPECT_TRUE(
        QRCodeReader::decode(*ui::Image::fromPixels(64, 64, std::vector<uint32_t>(64 * 64, 0))).empty());
}

TEST(QRCodeReaderTest, EveryCodeOfAPictureIsRead) {
    auto left = qrCodeImage("left");
    auto right = qrCodeImage("right");
    ASSERT_TRUE(left && right);
    // Leaves 10 pixels at the outer sides, 20 between the codes and 20 above and below, so that
    // each code keeps a clear border.
    auto both = composed(left->pixelWidth() + right->pixelWidth() + 40, left->pixelHeight() + 40,
                         {{left, {10, 20}}, {right, {left->pixelWidth() + 30, 20}}});
    EXPECT_EQ(textsOf(QRCodeReader::decode(*both)), (std::vector<std::string>{"left", "right"}));
}

TEST(QRCodeReaderTest, TransparencyReadsAsWhite) {
    auto code = qrCodeImage("on glass");
    ASSERT_NE(code, nullptr);
    std::vector<uint32_t> pixels = code->pixels();
    for (auto& p : pixels) {
        // Black has no colour bits and stays; whatever else there is becomes 0. If transparency
        // were read as black, the code would vanish.
        if ((p & 0xFFFFFF) != 0) p = 0;  // white becomes fully transparent (premultiplied)
    }
    auto glass = ui::Image::fromPixels(code->pixelWidth(), code->pixelHeight(), std::move(pixels));
    EXPECT_EQ(textsOf(QRCodeReader::decode(*glass)), (std::vector<std::string>{"on glass"}));
}

}  // namespace
