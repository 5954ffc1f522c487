/*
 * Pins down the byte layout of IM frames and of the bodies inside them. A frame is a header byte,
 * a check byte, a length of one or more bytes and a body that alone is masked. encodeImFrame()
 * builds frames, ImFrameDecoder takes them apart from a stream fed in pieces, and the parse
 * functions read connect and request bodies written with ImBodyWriter. The expected bytes are
 * spelled out, so a change that only keeps encoder and decoder in step still fails.
 */
#include <gtest/gtest.h>

#include "sandbox/ImPacketCodec.h"

namespace sandbox {
namespace {

// Takes ints because values such as 0x80 would be a narrowing error in a list of signed chars.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

TEST(ImPacketCodec, WritesHeaderCheckAndLeastSignificantLengthFirst) {
    const ImMask zero{};
    struct Case {
        size_t bodyLength;
        std::string lengthBytes;
    };
    // Each length byte holds seven bits, lowest first, and its top bit says that another follows.
    // So 127 fits in one byte, 128 becomes 80 01 and 16384, which is 2 to the power 14, needs
    // three.
    const Case cases[] = {
        {0, bytes({0x00})},
        {127, bytes({0x7F})},
        {128, bytes({0x80, 0x01})},
        {16384, bytes({0x80, 0x80, 0x01})},
    };
    for (const auto& c : cases) {
        const std::string frame =
            encodeImFrame({im::kQueryAck, false, 1, std::string(c.bodyLength, 'x')}, zero);
        ASSERT_GE(frame.size(), 2 + c.lengthBytes.size());
        EXPECT_EQ(static_cast<uint8_t>(frame[0]), 0x62) << c.bodyLength;
        // The check byte is the header XORed with each length byte: for 128 that is 62 ^ 80 ^ 01 =
        // E3 in hex.
        uint8_t check = 0x62;
        for (char b : c.lengthBytes) check ^= static_cast<uint8_t>(b);
        EXPECT_EQ(static_cast<uint8_t>(frame[1]), check) << c.bodyLength;
        EXPECT_EQ(frame.substr(2, c.lengthBytes.size()), c.lengthBytes) << c.bodyLength;
        EXPECT_EQ(frame.size(), 2 + c.lengthBytes.size() + c.bodyLength);
    }
    EXPECT_EQ(encodeImFrame({im::kPingResp, false, 0, {}}, defaultImMask()), bytes({0xD0, 0xD0, 0x00}));
    // The type fills the upper four bits. The flag adds 0x08 and the 1 adds 0x02, which turns 0x30
    // into 0x3A.
    EXPECT_EQ(static_cast<uint8_t>(encodeImFrame({im::kPublish, true, 1, "a"}, zero)[0]), 0x3A);
}

TEST(ImPacketCodec, MasksTheBodyOnlyAndDecodesInPieces) {
    const ImMask mask = *parseImMask("0102030405060708");
    const std::string body = "0123456789";
    const std::string frame = encodeImFrame({im::kConnAck, false, 0, body}, mask);
    // A body of 10 bytes has a one-byte length, so it starts at index 3. The 8-byte mask then
    // repeats, and body byte 8 meets mask byte 0 again.
    EXPECT_EQ(static_cast<uint8_t>(frame[3]), static_cast<uint8_t>('0' ^ 0x01));
    EXPECT_EQ(static_cast<uint8_t>(frame[3 + 8]), static_cast<uint8_t>('8' ^ 0x01));

    ImFrameDecoder decoder(mask);
    ImFrame decoded;
    // Feeds all but the last byte. The decoder must keep what it has and report no frame before
    // the body is complete.
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        decoder.feed(&frame[i], 1);
        EXPECT_EQ(decoder.next(decoded), ImFrameDecoder::Result::NeedMore);
    }
    decoder.feed(&frame.back(), 1);
    ASSERT_EQ(decoder.next(decoded), ImFrameDecoder::Result::Frame);
    EXPECT_EQ(decoded.type, im::kConnAck);
    EXPECT_EQ(decoded.body, body);
    EXPECT_EQ(decoder.next(decoded), ImFrameDecoder::Result::NeedMore);
}

TEST(ImPacketCodec, RefusesABadCheckByteOrAnOverlongLength) {
    for (const std::string& stream :
         {bytes({0x20, 0x55, 0x02, 0, 0}), bytes({0x30, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})}) {
        ImFrameDecoder decoder(defaultImMask());
        decoder.feed(stream.data(), stream.size());
        ImFrame frame;
        EXPECT_EQ(decoder.next(frame), ImFrameDecoder::Result::Corrupt);
    }
}

TEST(ImPacketCodec, ParsesMasksFromHexOnly) {
    EXPECT_EQ(parseImMask("5a3c96e12b7dc418"), defaultImMask());
    EXPECT_EQ(parseImMask("5A3C96E12B7DC418"), defaultImMask());
    // Besides the empty text, these have 15 digits, 17 digits and a letter outside the hex range;
    // a mask takes exactly 16.
    for (const char* bad : {"", "5a3c96e12b7dc41", "5a3c96e12b7dc4189", "5a3c96e12b7dc41g"})
        EXPECT_FALSE(parseImMask(bad)) << bad;
}

TEST(ImPacketCodec, ReadsConnectWithLittleEndianKeepAlive) {
    ImBodyWriter body;
    body.text("Vexbox")
        .u8(3)
        .u8(0xE4)
        .raw(bytes({0x0A, 0x00}))
        .text("device")
        .text("com.app")
        .text("iOS-x-2.5.2");
    body.text("appkey").text("secret");
    const auto connect = parseImConnect(body.bytes());
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->protocolName, "Vexbox");
    EXPECT_EQ(connect->level, 3);
    EXPECT_EQ(connect->keepAlive, 10);
    EXPECT_EQ(connect->clientId, "device");
    EXPECT_EQ(connect->willTopic, "com.app");
    EXPECT_EQ(connect->willMessage, "iOS-x-2.5.2");
    EXPECT_EQ(connect->userName, "appkey");
    EXPECT_EQ(connect->password, "secret");
    // Cutting three bytes leaves the password shorter than its stated length, so the whole parse
    // fails.
    EXPECT_FALSE(parseImConnect(body.bytes().substr(0, body.bytes().size() - 3)));
}

TEST(ImPacketCodec, ChecksTheRequestCheckField) {
    ImBodyWriter writer;
    writer.raw(std::string(8, '\0')).text("qryPMsg").text("peer").u16(7).raw("payload");
    std::string body = writer.bytes();
    // The check is computed once the rest is written, and it replaces eight placeholder bytes with
    // eight, so nothing after it moves.
    body.replace(0, 8, imCheckField(body));
    auto request = parseImRequest(body);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->checkValid);
    EXPECT_EQ(request->topic, "qryPMsg");
    EXPECT_EQ(request->targetId, "peer");
    EXPECT_EQ(request->messageId, 7);
    EXPECT_EQ(request->payload, "payload");
    body.back() = 'X';  // outside the hashed part: still valid
    EXPECT_TRUE(parseImRequest(body)->checkValid);
    body[12] = 'Y';  // inside the topic
    // A wrong check does not stop the parse: the request is still returned, with checkValid false.
    // Only a body too short to read gives no request.
    EXPECT_FALSE(parseImRequest(body)->checkValid);
    EXPECT_FALSE(parseImRequest("short"));
}

TEST(ImPacketCodec, Md5HexIsLowerCaseAndCoversEveryByte) {
    struct Case {
        std::string bytes;
        const char* hex;
    };
    const Case cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                          {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                          {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"}};
    for (const Case& c : cases) EXPECT_EQ(md5Hex(c.bytes), c.hex) << c.bytes.size();
}

}  // namespace
}  // namespace sandbox
