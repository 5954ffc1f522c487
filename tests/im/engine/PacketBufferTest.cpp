/*
 * Appends values to a packet buffer and compares the raw bytes, size and capacity with expected
 * ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im/engine/PacketBuffer.h"

namespace {

std::vector<uint8_t> BytesOf(const Vexaro::PacketBuffer& buffer) {
    return {buffer.Data(), buffer.Data() + buffer.Size()};
}

TEST(PacketBuffer, WritesIntegersBigEndianAndTheKeepAliveLittleEndian) {
    Vexaro::PacketBuffer buffer;
    buffer.AppendByte(0xAB);
    buffer.AppendU16(0x0102);
    buffer.AppendU16LE(10);
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0xAB, 0x01, 0x02, 0x0A, 0x00}));
}

TEST(PacketBuffer, StringsAreACountAndTheBytesAndEmptyIsCountZero) {
    Vexaro::PacketBuffer buffer;
    buffer.AppendString("ab");
    buffer.AppendString("");
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0x00, 0x02, 'a', 'b', 0x00, 0x00}));
}

TEST(PacketBuffer, ATextLongerThanTheCountCanSayIsCutSoCountAndBytesAgree) {
    Vexaro::PacketBuffer buffer;
    // 70,000 does not fit the 16-bit count. The text is cut to 65,535 bytes, so the count FF FF
    // still tells a reader where the next field starts.
    buffer.AppendString(std::string(70'000, 'x'));
    ASSERT_EQ(buffer.Size(), 2u + 65'535u);
    EXPECT_EQ(buffer.Data()[0], 0xFF);
    EXPECT_EQ(buffer.Data()[1], 0xFF);
}

TEST(PacketBuffer, GrowsByWhatIsNeededPlusRoom) {
    Vexaro::PacketBuffer buffer;
    EXPECT_EQ(buffer.Capacity(), 2048u);
    const std::string big(3000, 'y');
    buffer.AppendBytes(big.data(), big.size());
    // The new capacity is the old one plus the bytes needed plus 1024, here 6072, and not a
    // doubling.
    EXPECT_EQ(buffer.Capacity(), 2048u + 3000u + 1024u);
    EXPECT_EQ(BytesOf(buffer), std::vector<uint8_t>(big.begin(), big.end()));
}

TEST(PacketBuffer, OverwriteOnlyInsideWhatWasWritten) {
    Vexaro::PacketBuffer buffer;
    buffer.AppendU16(0);
    buffer.AppendU16(0);
    const uint8_t two[] = {7, 8};
    // Four bytes are written, so two bytes at offset 2 just fit and at offset 3 would end at 5.
    EXPECT_TRUE(buffer.Overwrite(2, two, 2));
    EXPECT_FALSE(buffer.Overwrite(3, two, 2));
    // An offset beyond the end fails even for zero bytes.
    EXPECT_FALSE(buffer.Overwrite(5, two, 0));
    // Offset plus length wraps round to 1 here, so a check on the plain sum would wrongly pass.
    EXPECT_FALSE(buffer.Overwrite(static_cast<size_t>(-1), two, 2));
    EXPECT_EQ(BytesOf(buffer), (std::vector<uint8_t>{0, 0, 7, 8}));
}

}  // namespace
