/*
 * Checks that a packet reader fed by a byte stream yields the same packets however the stream is
 * cut, and that it reports broken headers. Frame builds the input, and Feeder writes it chunk by
 * chunk, calls NextPacket until it returns null and keeps each result as a Seen. Bodies come out
 * still masked, so the expected values go through MaskedBytes first. Draining after each write
 * frees ring space for the next chunk, and a corrupt report must be followed by Reset before
 * feeding goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "im/engine/EngineSettings.h"
#include "im/engine/FrameReader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Vexaro::FrameReader;
using Vexaro::FrameReport;

// Frames a body as the server does, written independently of the engine's encoder.
Bytes Frame(uint8_t header, const Bytes& body) {
    Bytes length;
    size_t value = body.size();
    // The length goes out seven bits at a time, lowest first, with 0x80 set on each byte that has
    // a successor: 200 becomes 0xC8 0x01. The loop runs at least once, so an empty body still gets
    // one zero length byte.
    do {
        uint8_t byte = value % 128;
        value /= 128;
        if (value > 0) byte |= 0x80;
        length.push_back(byte);
    } while (value > 0);
    // The checksum covers the header and the length bytes but not the body.
    uint8_t checksum = header;
    for (uint8_t byte : length) checksum ^= byte;
    const Vexaro::EngineSettings::BodyMask mask = Vexaro::EngineSettings::GetBodyMask();
    Bytes packet = {header, checksum};
    packet.insert(packet.end(), length.begin(), length.end());
    // The mask index restarts at zero with each body, wherever that body lies in the stream.
    for (size_t i = 0; i < body.size(); ++i) packet.push_back(body[i] ^ mask[i % 8]);
    return packet;
}

// The step of 7 gives neighbouring bytes different values and repeats only after 256 bytes, so a
// lost or swapped byte shows up in a comparison.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes body(size);
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(seed + i * 7);
    return body;
}

struct Seen {
    uint8_t type;
    // Keeps the flag in its header position, so a set flag reads 0x08 and not 1.
    uint8_t duplicate;
    uint8_t qos;
    Bytes body;  // still masked, as the reader hands it out
    bool operator==(const Seen&) const = default;
};

// Writes one chunk and drains the reader, as the connection does.
struct Feeder {
    FrameReader reader;
    std::vector<Seen> packets;
    int corruptReports = 0;
    std::vector<uint16_t> partialIds;

    bool Feed(const Bytes& chunk) { return Feed(chunk.data(), chunk.size()); }
    bool Feed(const uint8_t* bytes, size_t count) {
        // False means only that the write was refused; a corrupt stream still returns true and is
        // counted in corruptReports.
        if (!reader.Write(bytes, count)) return false;
        for (;;) {
            FrameReport report;
            std::unique_ptr<Vexaro::ReceivedPacket> packet = reader.NextPacket(report);
            if (report.corrupt) {
                ++corruptReports;
                reader.Reset();
            }
            // Tests whether an id is present, not whether it is non-zero, so an id of 0 would be
            // recorded too.
            if (report.partialAnswerId) partialIds.push_back(*report.partialAnswerId);
            if (!packet) return true;
            EXPECT_EQ(packet->received, packet->length);
            // The buffer is one byte longer than the packet's length and ends in a zero, which the
            // copy into Seen leaves out.
            EXPECT_EQ(packet->body.size(), packet->length + 1u);
            EXPECT_EQ(packet->body.back(), 0);
            packets.push_back({packet->type, packet->duplicate, packet->qos,
                               Bytes(packet->body.begin(), packet->body.begin() + packet->length)});
        }
    }
};

Bytes MaskedBytes(const Bytes& body) {
    Bytes masked = body;
    const Vexaro::EngineSettings::BodyMask mask = Vexaro::EngineSettings::GetBodyMask();
    for (size_t i = 0; i < masked.size(); ++i) masked[i] ^= mask[i % 8];
    return masked;
}

TEST(FrameReader, APacketDeliveredOneByteAtATimeIsYieldedOnceWithItsLastByte) {
    // 200 bytes need a two-byte length, so a cut falls inside the length field.
    const Bytes body = Pattern(200, 3);
    const Bytes packet = Frame(0x3A, body);  // PUBLISH, duplicate, QoS 1
    Feeder feeder;
    for (size_t i = 0; i < packet.size(); ++i) {
        ASSERT_TRUE(feeder.Feed(&packet[i], 1));
        // The packet has 2 + 2 + 200 = 204 bytes, so there must be nothing at i = 202 and one
        // packet at i = 203.
        EXPECT_EQ(feeder.packets.size(), i + 1 == packet.size() ? 1u : 0u) << "after byte " << i;
    }
    ASSERT_EQ(feeder.packets.size(), 1u);
    // 0x3A splits into type 3 from the high four bits, the flag 0x08, and QoS (0x3A >> 1) & 3 = 1.
    EXPECT_EQ(feeder.packets[0], (Seen{3, 0x08, 1, MaskedBytes(body)}));
    EXPECT_EQ(feeder.corruptReports, 0);
}

TEST(FrameReader, TwoPacketsInOneChunkAreBothYielded) {
    Bytes chunk = Frame(0xD0, {});
    const Bytes second = Frame(0x20, {0x00, 0x00});
    chunk.insert(chunk.end(), second.begin(), second.end());
    Feeder feeder;
    ASSERT_TRUE(feeder.Feed(chunk));
    ASSERT_EQ(feeder.packets.size(), 2u);
    EXPECT_EQ(feeder.packets[0].type, 13);
    EXPECT_TRUE(feeder.packets[0].body.empty());
    EXPECT_EQ(feeder.packets[1].type, 2);
}

TEST(FrameReader, AWrongChecksumDropsEverythingBufferedIncludingAFollowingValidPacket) {
    Bytes chunk = Frame(0x20, {0x00, 0x00});
    // Turns the right checksum, 0x20 ^ 0x02 = 0x22, into 0x23 while the length stays well formed.
    chunk[1] ^= 0x01;
    const Bytes valid = Frame(0xD0, {});
    chunk.insert(chunk.end(), valid.begin(), valid.end());
    Feeder feeder;
    ASSERT_TRUE(feeder.Feed(chunk));
    EXPECT_EQ(feeder.corruptReports, 1);
    EXPECT_TRUE(feeder.packets.empty());
    // The Reset in Feed empties the ring, which takes the three bytes of the valid packet with it.
    EXPECT_EQ(feeder.reader.Buffered(), 0u);
    // The reader starts afresh with the next chunk.
    ASSERT_TRUE(feeder.Feed(valid));
    EXPECT_EQ(feeder.packets.size(), 1u);
}

TEST(FrameReader, ImpossibleLengthsAreReportedAsACorruptStream) {
    struct Case {
        const char* name;
        Bytes header;  // header byte, checksum, length bytes
        bool corrupt;
    };
    // Inserts a matching checksum, so that a corrupt report can come only from the length: 0x60
    // 0x80 0x80 becomes 0x60 0x60 0x80 0x80.
    auto withChecksum = [](Bytes bytes) {
        uint8_t checksum = bytes[0];
        for (size_t i = 1; i < bytes.size(); ++i) checksum ^= bytes[i];
        bytes.insert(bytes.begin() + 1, checksum);
        return bytes;
    };
    // The limit is 8 * 128^3 = 16,777,216, and 0x81 as the first length byte adds one. Four length
    // bytes can express up to 268,435,455, so capping their number alone would not enforce it. No
    // body follows, so even an accepted header yields no packet.
    const Case cases[] = {
        {"16 MiB is accepted", withChecksum({0x60, 0x80, 0x80, 0x80, 0x08}), false},
        {"16 MiB + 1 is refused", withChecksum({0x60, 0x81, 0x80, 0x80, 0x08}), true},
        {"the largest four-byte length is refused", withChecksum({0x60, 0xFF, 0xFF, 0xFF, 0x7F}), true},
        {"a fifth length byte is refused", withChecksum({0x60, 0x80, 0x80, 0x80, 0x80, 0x00}), true},
        {"four continuation bytes are refused at once", withChecksum({0x60, 0x80, 0x80, 0x80, 0x80}), true},
        {"a length still arriving waits", withChecksum({0x60, 0x80, 0x80}), false},
    };
    for (const Case& c : cases) {
        Feeder feeder;
        ASSERT_TRUE(feeder.Feed(c.header)) << c.name;
        EXPECT_EQ(feeder.corruptReports, c.corrupt ? 1 : 0) << c.name;
        EXPECT_TRUE(feeder.packets.empty()) << c.name;
    }
}

TEST(FrameReader, APartialAnswerReportsItsMessageIdOnceTwoBodyBytesArrived) {
    struct Case {
        uint8_t header;
        bool reported;
    };
    // The high four bits decide: types 4 and 6 report an id early, types 3 and 2 do not.
    const Case cases[] = {{0x40, true}, {0x60, true}, {0x30, false}, {0x20, false}};
    for (const Case& c : cases) {
        const Bytes body = {0x12, 0x34, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05};
        const Bytes packet = Frame(c.header, body);
        Feeder feeder;
        ASSERT_TRUE(feeder.Feed(Bytes(packet.begin(), packet.begin() + 4)));  // header and one body byte
        EXPECT_TRUE(feeder.partialIds.empty());
        ASSERT_TRUE(feeder.Feed(Bytes(packet.begin() + 4, packet.begin() + 6)));
        if (c.reported) {
            // The id is the first two body bytes, high byte first, and is reported unmasked
            // although the body itself is handed out masked.
            EXPECT_EQ(feeder.partialIds, std::vector<uint16_t>{0x1234}) << int(c.header);
        } else {
            EXPECT_TRUE(feeder.partialIds.empty()) << int(c.header);
        }
        ASSERT_TRUE(feeder.Feed(Bytes(packet.begin() + 6, packet.end())));
        EXPECT_EQ(feeder.packets.size(), 1u);
    }
}

TEST(FrameReader, TheSameBytesCutAtRandomPointsGiveTheSamePackets) {
    // Sizes around the length-field boundaries and bodies larger than the ring.
    const size_t sizes[] = {0, 1, 2, 127, 128, 129, 16'383, 16'384, 20'480, 20'500, 45'000, 3, 0, 300};
    const uint8_t headers[] = {0x20, 0x32, 0x3A, 0x40, 0x60, 0xD0, 0xE0, 0x30};
    Bytes stream;
    std::vector<Seen> expected;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // There are more sizes than headers, so the headers start over: entry 8, with 20,480
        // bytes, gets 0x20 again.
        const uint8_t header = headers[i % std::size(headers)];
        const Bytes body = Pattern(sizes[i], static_cast<uint8_t>(i));
        const Bytes packet = Frame(header, body);
        stream.insert(stream.end(), packet.begin(), packet.end());
        expected.push_back({static_cast<uint8_t>(header >> 4), static_cast<uint8_t>(header & 0x08),
                            static_cast<uint8_t>((header >> 1) & 3), MaskedBytes(body)});
    }
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Small cuts for some seeds, cuts up to a full receive for others.
        const size_t largest = seed % 2 == 0 ? 16 : FrameReader::kChunkSize;
        std::uniform_int_distribution<size_t> cut(1, largest);
        Feeder feeder;
        for (size_t at = 0; at < stream.size();) {
            // Trims the last cut to what is left, so no read goes past the end of the stream.
            const size_t count = std::min(cut(random), stream.size() - at);
            ASSERT_TRUE(feeder.Feed(stream.data() + at, count)) << "seed " << seed;
            at += count;
        }
        EXPECT_EQ(feeder.packets, expected) << "seed " << seed;
        EXPECT_EQ(feeder.corruptReports, 0) << "seed " << seed;
    }
}

TEST(FrameReader, AFullReceiveFitsBehindAHeaderThatIsStillIncomplete) {
    const Bytes packet = Frame(0x32, Pattern(30'000, 9));
    Feeder feeder;
    // A length of 30,000 takes three bytes, 0xB0 0xEA 0x01, and only the first is sent here. The
    // ring must then hold a whole kChunkSize on top of these three waiting bytes.
    ASSERT_TRUE(feeder.Feed(Bytes(packet.begin(), packet.begin() + 3)));  // the length is cut
    ASSERT_TRUE(feeder.Feed(packet.data() + 3, FrameReader::kChunkSize));
    // The packet has 30,005 bytes, so kChunkSize must not exceed 30,002, or this unsigned count
    // wraps round.
    ASSERT_TRUE(feeder.Feed(packet.data() + 3 + FrameReader::kChunkSize,
                            packet.size() - 3 - FrameReader::kChunkSize));
    EXPECT_EQ(feeder.packets.size(), 1u);
}

TEST(FrameReader, WriteRefusesAChunkThatDoesNotFitAndStoresNothing) {
    FrameReader reader;
    const Bytes big(FrameReader::kRingCapacity, 0x20);
    EXPECT_TRUE(reader.Write(big.data(), 10));
    // With ten bytes held, capacity - 9 more is exactly one too many. The reader is used without
    // Feeder, so nothing is drained in between.
    EXPECT_FALSE(reader.Write(big.data(), big.size() - 9));
    EXPECT_EQ(reader.Buffered(), 10u);
}

TEST(FrameReader, AnIncompleteBodyStaysPendingUntilReset) {
    const Bytes packet = Frame(0x60, Pattern(100, 1));
    Feeder feeder;
    ASSERT_TRUE(feeder.Feed(Bytes(packet.begin(), packet.begin() + 50)));
    // The 50 bytes are header, checksum, one length byte and 47 of the 100 body bytes, so the
    // drain in Feed cannot finish the packet.
    EXPECT_TRUE(feeder.reader.HasPending());
    feeder.reader.Reset();
    EXPECT_FALSE(feeder.reader.HasPending());
    // A reader dropped while a body is pending frees it (checked by the sanitizer).
    Feeder dropped;
    ASSERT_TRUE(dropped.Feed(Bytes(packet.begin(), packet.begin() + 50)));
}

}  // namespace
