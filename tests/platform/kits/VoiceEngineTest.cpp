#include "platform/kits/VoiceEngine.h"

#include <gtest/gtest.h>

#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/kits/MediaPacket.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VoiceTesting.h"

namespace {

using kqx::testing::waitFor;

const std::vector<int16_t> kSilentFrame(320, 0);

// Two parties in one process, each engine the other's relay, the seeker's clip in A's
// microphone and the company's in B's, their threads stepped.
class SteppedVoiceCall : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto* engine : {&a, &b}) ASSERT_TRUE(engine->usePacing(kits::VoicePacing::Stepped));
        ASSERT_TRUE(a.useMicrophone(
            device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("seeker-voice.wav"))));
        ASSERT_TRUE(b.useMicrophone(
            device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("company-voice.wav"))));
        ASSERT_EQ(kqx::testing::startCallMedia(a, portA.port(), portB.port()), 0);
        ASSERT_EQ(kqx::testing::startCallMedia(b, portB.port(), portA.port()), 0);
    }

    // One 20-ms tick on each side in turn, each waiting until the other side holds all it sent.
    void stepBoth(size_t ticks) {
        for (size_t i = 0; i < ticks; ++i) {
            ASSERT_TRUE(a.step());
            ASSERT_TRUE(waitFor([&] { return arrived(a, b); }));
            ASSERT_TRUE(b.step());
            ASSERT_TRUE(waitFor([&] { return arrived(b, a); }));
        }
    }
    static bool arrived(const kits::VoiceEngine& from, const kits::VoiceEngine& to) {
        return to.counters().received + to.counters().dropped >= from.counters().sent;
    }

    kqx::testing::HeldCallPort portA, portB;
    kits::VoiceEngine a, b;
};

// What a party plays of what the other said: `lead` silent frames while its jitter buffer
// fills, then bare libopus's decoding of bare libopus's encoding of the clip's frames.
std::vector<std::vector<int16_t>> expectedPlayout(const std::string& clip, size_t lead, size_t total) {
    std::vector<std::vector<int16_t>> played(lead, kSilentFrame);
    kqx::testing::BareOpus opus;
    for (const auto& frame : kqx::testing::voiceFrames(kqx::testing::voiceFixture(clip), total - lead))
        played.push_back(opus.decode(opus.encode(frame)));
    return played;
}

std::vector<std::vector<int16_t>> playedFrames(const kits::VoiceEngine& engine) {
    std::vector<std::vector<int16_t>> frames;
    for (const auto& frame : engine.speaker().frames()) frames.push_back(frame.samples);
    return frames;
}

TEST_F(SteppedVoiceCall, EachSidePlaysLibopusDecodingOfTheOthersClipSampleForSample) {
    constexpr size_t kTicks = 120;
    stepBoth(kTicks);

    // B steps after A within a tick, so it holds one more of A's frames when it plays.
    EXPECT_EQ(playedFrames(b), expectedPlayout("seeker-voice.wav", 2, kTicks));
    EXPECT_EQ(playedFrames(a), expectedPlayout("company-voice.wav", 3, kTicks));
    EXPECT_EQ(a.counters().sent, kTicks);
    EXPECT_EQ(b.counters().received, kTicks);
    EXPECT_EQ(a.counters().dropped + b.counters().dropped, 0u);
}

TEST_F(SteppedVoiceCall, MutedSideSendsNothingAndTheFarSideFallsSilentAfterConcealing) {
    stepBoth(20);
    ASSERT_EQ(a.setMute(1), 0);
    const size_t sentBefore = a.counters().sent;
    const size_t playedBefore = b.speaker().framesPlayed();
    stepBoth(20);

    EXPECT_EQ(a.counters().sent, sentBefore);
    EXPECT_TRUE(a.isMuted());
    const auto frames = playedFrames(b);
    // The two frames still buffered, then three concealed, then silence.
    const size_t concealedEnd = playedBefore + 2 + 3;
    for (size_t i = concealedEnd; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i], kSilentFrame);
    }
    EXPECT_EQ(b.counters().concealed, 3u);

    ASSERT_EQ(a.setMute(0), 0);
    stepBoth(10);
    EXPECT_GT(a.counters().sent, sentBefore);
    EXPECT_NE(playedFrames(b).back(), kSilentFrame);
}

// The engine's datagrams on the wire, read by a stand-in relay.
TEST(VoiceEngineTest, SendsHeaderedLibopusPacketsOfTheMicrophoneToTheRelay) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    ASSERT_TRUE(engine.useMicrophone(
        device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("seeker-voice.wav"))));
    ASSERT_EQ(kqx::testing::startCallMedia(engine, port.port(), relay.port()), 0);

    kqx::testing::BareOpus opus;
    const auto frames = kqx::testing::voiceFrames(kqx::testing::voiceFixture("seeker-voice.wav"), 60);
    std::optional<kits::MediaPacket> first;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(engine.step());
        const std::string datagram = relay.receive(kqx::testing::kCrossThreadLimit);
        const auto packet = kits::readMediaPacket(datagram);
        ASSERT_TRUE(packet);
        if (!first) first = packet;
        EXPECT_EQ(static_cast<unsigned char>(datagram[0]), 0x80);
        EXPECT_EQ(packet->sequence, static_cast<uint16_t>(first->sequence + i));
        EXPECT_EQ(packet->timestamp, first->timestamp + 320 * i);
        EXPECT_EQ(packet->source, first->source);
        EXPECT_EQ(std::string(packet->payload), opus.encode(frames[i]));
        // Speech mode, wideband, 20 ms.
        EXPECT_EQ(static_cast<unsigned char>(packet->payload[0]) >> 3, 9);
    }
}

}  // namespace
