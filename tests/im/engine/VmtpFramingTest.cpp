/*
 * Pins the exact bytes of the VMTP framing helpers: the variable-length size, the header checksum,
 * the fixed header, the body mask and the ping request. Each test calls the helpers directly, with
 * no socket or shared state, and compares against literal values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "im/engine/EngineSettings.h"
#include "im/engine/VmtpFraming.h"

namespace {

using Vexaro::EncodeRemainingLength;

// Keeps just the first count bytes, the part of the array in use.
std::vector<uint8_t> Encoded(uint64_t value) {
    const Vexaro::RemainingLength length = EncodeRemainingLength(value);
    return {length.bytes.begin(), length.bytes.begin() + static_cast<long>(length.count)};
}

TEST(VmtpFraming, RemainingLengthUsesSevenBitGroupsLeastSignificantFirst) {
    struct Case {
        uint64_t value;
        std::vector<uint8_t> bytes;
    };
    // Values sit on both sides of each change in length. For 128 the low seven bits are 0, written
    // as 0x80 because another byte follows, and then comes 0x01 for one times 128.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {16'383, {0xFF, 0x7F}},
        {16'384, {0x80, 0x80, 0x01}},
        {2'097'151, {0xFF, 0xFF, 0x7F}},
        {2'097'152, {0x80, 0x80, 0x80, 0x01}},
        {268'435'455, {0xFF, 0xFF, 0xFF, 0x7F}},
        // No four-byte limit when writing.
        {268'435'456, {0x80, 0x80, 0x80, 0x80, 0x01}},
    };
    for (const Case& c : cases) EXPECT_EQ(Encoded(c.value), c.bytes) << c.value;
}

TEST(VmtpFraming, ChecksumIsTheHeaderXorEveryLengthByte) {
    const uint8_t length[] = {0x80, 0x80, 0x01};
    // The two 0x80 bytes cancel out, leaving 0x32 ^ 0x01 = 0x33.
    EXPECT_EQ(Vexaro::HeaderChecksum(0x32, length, 3), 0x32 ^ 0x80 ^ 0x80 ^ 0x01);
    EXPECT_EQ(Vexaro::HeaderChecksum(0xC0, length, 0), 0xC0);
}

TEST(VmtpFraming, FixedHeaderNeverSetsDuplicateAndWritesAnOutOfRangeQosAsZero) {
    struct Case {
        Vexaro::VmtpType type;
        int qos;
        uint8_t header;
    };
    // The type fills the high four bits and the QoS is shifted left by one: PUBLISH with 1 gives
    // 0x30 | 0x02 = 0x32. A QoS of 4 would spill into 0x08, the duplicate bit, so it is written as
    // 0; 3 still fits and gives 0x36.
    const Case cases[] = {
        {Vexaro::CONNECT, 2, 0x14}, {Vexaro::PUBLISH, 1, 0x32},    {Vexaro::PUBLISH, 0, 0x30},
        {Vexaro::QUERY, 1, 0x52},   {Vexaro::PUBLISH, 4, 0x30},    {Vexaro::PUBLISH, -1, 0x30},
        {Vexaro::PUBLISH, 3, 0x36}, {Vexaro::DISCONNECT, 0, 0xE0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vexaro::FixedHeader(c.type, c.qos), c.header) << int(c.type) << "/" << c.qos;
}

TEST(VmtpFraming, MaskingTwiceRestoresTheBodyAndRepeatsEveryEightBytes) {
    const Vexaro::EngineSettings::BodyMask mask = {1, 2, 3, 4, 5, 6, 7, 8};
    // A zero body shows the mask itself, and 19 bytes cover two full rounds of eight plus three.
    std::vector<uint8_t> body(19, 0);
    Vexaro::MaskBody(body.data(), body.size(), mask);
    for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(body[i], mask[i % 8]) << i;
    Vexaro::MaskBody(body.data(), body.size(), mask);
    EXPECT_EQ(body, std::vector<uint8_t>(19, 0));
}

TEST(VmtpFraming, PingRequestIsThreeFixedBytes) {
    // The middle byte agrees with the checksum rule: 0xC0 ^ 0x00 = 0xC0.
    EXPECT_EQ(std::vector<uint8_t>(Vexaro::kPingRequest.begin(), Vexaro::kPingRequest.end()),
              (std::vector<uint8_t>{0xC0, 0xC0, 0x00}));
}

}  // namespace
