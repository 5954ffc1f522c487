/*
 * Checks how BodyReader walks a byte buffer: integers are big-endian and strings carry a two-byte
 * length in front. The position after a read that comes up short matters as much as the value,
 * since later reads go on from there.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "im/engine/BodyReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(BodyReader, ReadsBigEndianIntegersAndCountedStrings) {
    const Bytes body = {0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x00, 0x02, 'h', 'i', 0xAA};
    Vexaro::BodyReader reader(body.data(), body.size());
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU32(), 0x01020304u);
    EXPECT_EQ(reader.ReadString(), "hi");
    EXPECT_EQ(reader.Remaining(), 1u);
    // Asking for 5 bytes with one left still gives a pointer to that byte and uses up just what is
    // there.
    EXPECT_EQ(*reader.Take(5), 0xAA);
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(BodyReader, ShortReadsGiveZeroOrNoneAndNeverPassTheEnd) {
    struct Case {
        const char* name;
        Bytes body;
        std::optional<std::string> text;
        size_t positionAfter;
    };
    // A length that was read stays consumed even if its text is missing: {0, 5, 'a', 'b'} gives no
    // string and stops at position 2. A lone byte cannot hold a length, so the position stays 0.
    const Case cases[] = {
        {"one byte left", {0x00}, std::nullopt, 0},
        {"count zero is consumed", {0x00, 0x00, 'x'}, std::nullopt, 2},
        {"count beyond the end", {0x00, 0x05, 'a', 'b'}, std::nullopt, 2},
        {"exact", {0x00, 0x01, 'a'}, std::string("a"), 3},
    };
    for (const Case& c : cases) {
        Vexaro::BodyReader reader(c.body.data(), c.body.size());
        EXPECT_EQ(reader.ReadString(), c.text) << c.name;
        EXPECT_EQ(reader.Position(), c.positionAfter) << c.name;
    }
    const Bytes three = {1, 2, 3};
    Vexaro::BodyReader reader(three.data(), three.size());
    // An integer that does not fit gives 0 and consumes nothing, so all three bytes are still
    // there for Skip.
    EXPECT_EQ(reader.ReadU32(), 0u);
    EXPECT_EQ(reader.Position(), 0u);
    reader.Skip(2);
    EXPECT_EQ(reader.ReadU16(), 0);
    reader.Skip(100);
    EXPECT_EQ(reader.Remaining(), 0u);
    // A null buffer counts as empty whatever length is claimed for it.
    Vexaro::BodyReader empty(nullptr, 10);
    EXPECT_EQ(empty.Remaining(), 0u);
    EXPECT_EQ(empty.ReadU16(), 0);
}

}  // namespace
