/*
 * Compares the packets that the CVmtp classes build with the exact bytes expected on the wire. Of
 * copies a finished packet into a byte vector, while Text and Join spell out the expected one
 * field by field. The packets here start with a header byte, that byte XORed with the length, and
 * a one-byte length, followed by the body. The body mask is shared state in EngineSettings: the
 * CVmtpPackageTest fixture sets it to zero before each of its tests, while the CVmtpPackageMasked
 * tests read the configured one and work it into what they compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im/engine/CVmtpConnect.h"
#include "im/engine/CVmtpPublish.h"
#include "im/engine/CVmtpPublishAck.h"
#include "im/engine/CVmtpQuery.h"
#include "im/engine/CVmtpSimpleAck.h"
#include "im/engine/EngineSettings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Vexaro::EngineSettings;

Bytes Of(const Vexaro::CVmtpPackage& packet) {
    // The braces hold two pointers, which cannot become byte values, so this picks the range
    // constructor and copies the bytes. The copy outlives a packet passed in as a temporary.
    return {packet.Data(), packet.Data() + packet.Size()};
}

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The body of a packet of one-byte length field, unmasked with the configured mask.
Bytes UnmaskedBody(const Bytes& packet) {
    // Skips the header, the check byte and the length. With a longer length field, the body would
    // start later and the mask would be out of step.
    Bytes body(packet.begin() + 3, packet.end());
    const EngineSettings::BodyMask mask = EngineSettings::GetBodyMask();
    // The mask repeats every 8 bytes and is counted from the start of the body, not of the packet.
    for (size_t i = 0; i < body.size(); ++i) body[i] ^= mask[i % 8];
    return body;
}

class CVmtpPackageTest : public ::testing::Test {
  protected:
    // A zero mask lets the expected bytes be written out as they go on the wire.
    void SetUp() override { EngineSettings::SetBodyMask({0, 0, 0, 0, 0, 0, 0, 0}); }
};

TEST_F(CVmtpPackageTest, ConnectWithAllFourTextsHasTheExactBytes) {
    // The will topic is the first argument, but on the wire the client id comes first, then will
    // topic, will message, user name and password.
    const Vexaro::CVmtpConnect connect("w", "c", "u", "p", 2, true, "d");
    const Bytes body = Join({{0x00, 0x06},
                             Text("Vexbox"),
                             {0x03, 0xE4, 0x0A, 0x00},  // level, flags, keep-alive LE
                             {0x00, 0x01},
                             Text("c"),  // client id
                             {0x00, 0x01},
                             Text("w"),  // will topic
                             {0x00, 0x0B},
                             Text("iOS-d-2.5.2"),  // will message
                             {0x00, 0x01},
                             Text("u"),
                             {0x00, 0x01},
                             Text("p")});
    // 2 + 6 for the protocol name, 4 fixed bytes, then 3 + 3 + 13 + 3 + 3 for the five texts with
    // their two-byte lengths: 37, the 0x25 in the header below.
    ASSERT_EQ(body.size(), 37u);
    EXPECT_EQ(Of(connect), Join({{0x14, 0x14 ^ 0x25, 0x25}, body}));
}

TEST_F(CVmtpPackageTest, ConnectFlagsFollowWhichTextsArePresent) {
    struct Case {
        const char* willTopic;
        const char* userName;
        const char* password;
        int qos;
        bool retain;
        uint8_t flags;
    };
    // A user name sets 0x80, a password 0x40 and retain 0x20, with or without a will. The QoS is
    // shifted left by one, so 1 gives 0x02 and 2 gives 0x04, the same bit that a will topic sets.
    // User name with QoS 1 thus makes 0x82.
    const Case cases[] = {
        {"w", "u", "p", 2, true, 0xE4}, {"", "u", "p", 2, true, 0xE4},  // QoS 2 sets 0x04 even without a will
        {"", "", "", 0, false, 0x00},   {"w", "", "", 0, false, 0x04},
        {"", "u", "", 1, false, 0x82},  {"", "", "p", 0, true, 0x60},
    };
    for (const Case& c : cases) {
        const Bytes packet =
            Of(Vexaro::CVmtpConnect(c.willTopic, "c", c.userName, c.password, c.qos, c.retain));
        // The flags follow 3 bytes of header and, in the body, the name's 2-byte length, its 6
        // letters and the level byte: 2 + 6 + 1 = 9.
        EXPECT_EQ(packet[3 + 9], c.flags) << c.willTopic << "/" << c.userName << "/" << c.password;
    }
}

TEST_F(CVmtpPackageTest, ConnectWithoutWillTopicCarriesNoWillMessage) {
    // The will fields are left out altogether, not sent with length zero, so the user name follows
    // the client id directly and "device" appears nowhere.
    const Bytes packet = Of(Vexaro::CVmtpConnect("", "c", "u", "p", 2, true, "device"));
    const Bytes body = Join({{0x00, 0x06},
                             Text("Vexbox"),
                             {0x03, 0xE4, 0x0A, 0x00},
                             {0x00, 0x01},
                             Text("c"),
                             {0x00, 0x01},
                             Text("u"),
                             {0x00, 0x01},
                             Text("p")});
    EXPECT_EQ(Bytes(packet.begin() + 3, packet.end()), body);
}

TEST_F(CVmtpPackageTest, PublishCheckFieldIsPartOfTheDigestOfTheBodyWithoutItsLastEightBytes) {
    // The digest covers the zeroed check field, topic, target id, message id and the
    // payload's first 5 bytes.
    const std::string payload = "payload-bytes";
    // The body has 8 + 7 + 8 + 2 + 13 = 38 bytes, so the digest covers the first 30: 25 up to and
    // including the message id, and 5 of the payload. The check field holds eight hex digits as
    // text, and the id 42 goes out high byte first.
    const Vexaro::CVmtpPublish publish(42, payload.data(), payload.size(), "topic", "target", 1, nullptr);
    const Bytes body = Join({Text("7b745f12"),
                             {0x00, 0x05},
                             Text("topic"),
                             {0x00, 0x06},
                             Text("target"),
                             {0x00, 0x2A},
                             Text(payload)});
    EXPECT_EQ(Of(publish), Join({{0x32, 0x32 ^ 38, 38}, body}));
}

TEST_F(CVmtpPackageTest, PublishWithEmptyTopicAndQueryWithEmptyPayload) {
    const Vexaro::CVmtpPublish publish(1, nullptr, 0, "", "", 0, nullptr);
    // A 14-byte body: the digest covers its first 6 bytes, all zero:
    // md5 = 7319468847d7b1ae e40dbf5d d963c999
    EXPECT_EQ(Of(publish), Join({{0x30, 0x30 ^ 14, 14}, Text("e40dbf5d"), {0, 0, 0, 0, 0, 1}}));

    // A query is laid out like a publish. The sum below is 23: check field, topic and target with
    // their lengths, and the message id. The low bits of 0x52 hold QoS 1 shifted left by one, as
    // in 0x32 for a publish.
    const Vexaro::CVmtpQuery query(7, nullptr, 0, "qryPMsg", "t1", 1, nullptr);
    const Bytes packet = Of(query);
    EXPECT_EQ(packet[0], 0x52);
    EXPECT_EQ(packet[2], 8u + 2 + 7 + 2 + 2 + 2);
    EXPECT_EQ(packet.size(), 3u + packet[2]);
}

TEST_F(CVmtpPackageTest, PublishAndQueryHandBackTheirCommand) {
    // A made-up address that is only compared: the packets may store and return the pointer but
    // must not follow it.
    auto* command = reinterpret_cast<Vexaro::CCommand*>(0x10);
    EXPECT_EQ(Vexaro::CVmtpPublish(1, "x", 1, "t", "g", 1, command).GetCommand(), command);
    EXPECT_EQ(Vexaro::CVmtpQuery(1, "x", 1, "t", "g", 1, command).GetCommand(), command);
    EXPECT_EQ(Vexaro::CVmtpPublishAck(1).GetCommand(), nullptr);
}

TEST(CVmtpPackageMasked, TwoByteBodiesAreMaskedToo) {
    const EngineSettings::BodyMask mask = EngineSettings::GetBodyMask();
    struct Case {
        Bytes packet;
        uint8_t header;
    };
    const Case cases[] = {
        {Of(Vexaro::CVmtpPublishAck(0x1234)), 0x40},
        {Of(Vexaro::CVmtpSimpleAck<Vexaro::QUERYCON>(0x1234)), 0x70},
        {Of(Vexaro::CVmtpSimpleAck<Vexaro::DISCONNECT>(0x1234)), 0xE0},
    };
    for (const Case& c : cases) {
        // The body is just the message id, high byte first, XORed with the first two mask bytes.
        // The first three bytes stay unmasked, so a publish acknowledgement starts 0x40, 0x42,
        // 0x02.
        EXPECT_EQ(c.packet,
                  (Bytes{c.header, static_cast<uint8_t>(c.header ^ 0x02), 0x02,
                         static_cast<uint8_t>(0x12 ^ mask[0]), static_cast<uint8_t>(0x34 ^ mask[1])}));
    }
}

TEST(CVmtpPackageMasked, ConnectBodyIsMaskedWithTheConfiguredMask) {
    const Bytes packet = Of(Vexaro::CVmtpConnect("w", "c", "u", "p", 2, true, "d"));
    const Bytes body = UnmaskedBody(packet);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Join({{0x00, 0x06}, Text("Vexbox")}));
    // Unmasking alone would also succeed if nothing had been masked. This line rules that out and
    // needs a configured mask with at least one non-zero byte.
    EXPECT_NE(Bytes(packet.begin() + 3, packet.begin() + 11), Bytes(body.begin(), body.begin() + 8));
}

}  // namespace
