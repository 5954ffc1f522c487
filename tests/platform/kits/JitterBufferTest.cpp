#include "platform/kits/JitterBuffer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/VoiceTesting.h"

namespace {

// Packets of the company's clip, one per sequence number (the clip's frames over again).
class JitterBufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kqx::testing::BareOpus opus;
        for (const auto& frame :
             kqx::testing::voiceFrames(kqx::testing::voiceFixture("company-voice.wav"), 60))
            packets.push_back(opus.encode(frame));
    }
    const std::string& packet(int sequence) const {
        return packets[static_cast<size_t>(sequence) % packets.size()];
    }

    std::vector<std::string> packets;
};

// Each case is a script: "+N" puts packet N in (and "+N!late", "+N!dup", "+N!far" say what the
// buffer must make of it), "P" takes a frame out. What comes out is spelt "N" (packet N
// decoded), "C" (concealed) or "S" (silence), and checked sample for sample against bare
// libopus given the same packets and losses in the same order.
TEST_F(JitterBufferTest, PlaysInSequenceConcealsGapsAndFallsSilentAfterALongOne) {
    const struct {
        const char* what;
        const char* script;
        const char* played;
    } cases[] = {
        {"fills to three frames before playing", "+0 P +1 P +2 P P P", "S S 0 1 2"},
        {"puts reordered packets back in order", "+1 +0 +2 P P P", "0 1 2"},
        {"drops a duplicate", "+0 +0!dup +1 +2 P P P", "0 1 2"},
        {"drops a packet whose turn has passed", "+0 +1 +2 P P +0!late +1!late P", "0 1 2"},
        {"conceals a missing packet when later ones are here", "+0 +2 +3 P P P P", "0 C 2 3"},
        {"drops a concealed packet arriving late", "+0 +2 +3 P P +1!late P P", "0 C 2 3"},
        {"conceals a few frames, then silence, then starts afresh",
         "+0 +1 +2 P P P P P P P P +40 +41 +42 P P", "0 1 2 C C C S S 40 41"},
        {"follows the sequence number past 65535", "+65534 +65535 +0 +1 P P P P", "65534 65535 0 1"},
        {"drops a packet far ahead", "+0 +60!far +1 +2 P P P", "0 1 2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        kits::JitterBuffer buffer;
        kqx::testing::BareOpus reference;
        std::vector<std::vector<int16_t>> played, expected;
        std::istringstream script(row.script), spelt(row.played);
        for (std::string step; script >> step;) {
            if (step == "P") {
                played.push_back(buffer.next());
                continue;
            }
            const size_t mark = step.find('!');
            const int sequence = std::stoi(step.substr(1, mark - 1));
            const std::string verdict = mark == std::string::npos ? "" : step.substr(mark + 1);
            const kits::JitterPut expectedPut = verdict == "late"  ? kits::JitterPut::Late
                                                : verdict == "dup" ? kits::JitterPut::Duplicate
                                                : verdict == "far" ? kits::JitterPut::TooFar
                                                                   : kits::JitterPut::Queued;
            EXPECT_EQ(buffer.put(static_cast<uint16_t>(sequence), packet(sequence)), expectedPut) << step;
        }
        for (std::string frame; spelt >> frame;) {
            if (frame == "S") {
                expected.emplace_back(320, 0);
            } else if (frame == "C") {
                expected.push_back(reference.conceal());
            } else {
                expected.push_back(reference.decode(packet(std::stoi(frame))));
            }
        }
        EXPECT_EQ(played, expected);
    }
}

TEST_F(JitterBufferTest, CountsWhatBecameOfEveryPacket) {
    kits::JitterBuffer buffer;
    for (int sequence : {0, 2, 2, 3}) (void)buffer.put(static_cast<uint16_t>(sequence), packet(sequence));
    for (int i = 0; i < 4; ++i) (void)buffer.next();
    (void)buffer.put(1, packet(1));
    const auto counters = buffer.counters();
    EXPECT_EQ(counters.queued, 3u);
    EXPECT_EQ(counters.duplicate, 1u);
    EXPECT_EQ(counters.late, 1u);
    EXPECT_EQ(counters.played, 3u);
    EXPECT_EQ(counters.concealed, 1u);
    EXPECT_EQ(buffer.buffered(), 0u);
}

}  // namespace
