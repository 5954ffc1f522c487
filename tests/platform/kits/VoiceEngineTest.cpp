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

// Real pacing, both directions at once: what each side hears is what the other said, through
// the codec and the network, once aligned.
TEST(VoiceEngineTest, RealTimeCallCarriesSpeechBothWaysAndMuteSilencesTheFarSide) {
    kqx::testing::HeldCallPort portA, portB;
    kits::VoiceEngine a, b;
    ASSERT_TRUE(a.useMicrophone(
        device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("seeker-voice.wav"))));
    ASSERT_TRUE(b.useMicrophone(
        device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("company-voice.wav"))));
    ASSERT_EQ(kqx::testing::startCallMedia(a, portA.port(), portB.port()), 0);
    ASSERT_EQ(kqx::testing::startCallMedia(b, portB.port(), portA.port()), 0);

    constexpr size_t kFrames = 100;  // two seconds of each clip
    ASSERT_TRUE(waitFor([&] {
        return a.speaker().framesPlayed() >= kFrames + 20 && b.speaker().framesPlayed() >= kFrames + 20;
    }));
    const struct {
        const char* clip;
        const kits::VoiceEngine& listener;
    } directions[] = {{"seeker-voice.wav", b}, {"company-voice.wav", a}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.clip);
        std::vector<int16_t> said = kqx::testing::voiceFixture(direction.clip);
        said.resize(kFrames * 320);
        const auto alignment =
            kqx::testing::bestAlignment(said, direction.listener.speaker().samples(), 20 * 320);
        EXPECT_GE(alignment.correlation, 0.85) << "heard " << alignment.lag << " samples late";
    }

    ASSERT_EQ(a.setMute(1), 0);
    const size_t sentAtMute = a.counters().sent;
    ASSERT_TRUE(waitFor([&] { return a.counters().sent == sentAtMute; }));
    const size_t heardAtMute = b.speaker().framesPlayed();
    // What was in flight, the buffer and the concealed frames play out; then only silence.
    ASSERT_TRUE(waitFor([&] { return b.speaker().framesPlayed() >= heardAtMute + 30; }));
    const auto frames = playedFrames(b);
    for (size_t i = frames.size() - 15; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i], kSilentFrame);
    }
}

// A party that plays only what its relay sends: datagrams in a table, from the relay or a
// stranger on another port, and what the speaker made of them.
TEST(VoiceEngineTest, PlaysOnlyMediaDatagramsFromItsRelay) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay, stranger;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    ASSERT_EQ(kqx::testing::startCallMedia(engine, port.port(), relay.port()), 0);

    kqx::testing::BareOpus opus;
    const auto frames = kqx::testing::voiceFrames(kqx::testing::voiceFixture("company-voice.wav"), 40);
    std::vector<std::string> speech;
    for (size_t i = 20; i < frames.size(); ++i) speech.push_back(opus.encode(frames[i]));
    const std::string media = kits::writeMediaPacket(7, 0, 42, speech[0]);
    std::string wrongVersion = media;
    wrongVersion[0] = static_cast<char>(0x40);
    const struct {
        const char* what;
        const kqx::testing::LoopbackUdp& from;
        std::string datagram;
    } dropped[] = {
        {"media from another port", stranger, media},
        {"signalling from the relay", relay, std::string(4, '\0') + std::string("\0\4call", 6)},
        {"another version", relay, wrongVersion},
        {"a header alone", relay, media.substr(0, 12)},
        {"two 20-ms frames in one packet", relay, media.substr(0, 12) + "\x49" + std::string(20, 'x')},
        {"a packet without frames", relay, media.substr(0, 12) + std::string("\x4b\x00", 2)},
    };
    size_t sentSoFar = 0;
    for (const auto& row : dropped) {
        SCOPED_TRACE(row.what);
        row.from.sendTo(port.port(), row.datagram);
        ++sentSoFar;
        ASSERT_TRUE(waitFor([&] { return engine.counters().dropped == sentSoFar; }));
    }
    // Even a stranger's full stream never reaches the speaker.
    for (size_t i = 0; i < speech.size(); ++i)
        stranger.sendTo(port.port(), kits::writeMediaPacket(static_cast<uint16_t>(i), 0, 9, speech[i]));
    ASSERT_TRUE(waitFor([&] { return engine.counters().dropped == sentSoFar + speech.size(); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(engine.step());
    for (const auto& frame : playedFrames(engine)) EXPECT_EQ(frame, kSilentFrame);
    EXPECT_EQ(engine.counters().received, 0u);

    for (size_t i = 0; i < speech.size(); ++i)
        relay.sendTo(port.port(), kits::writeMediaPacket(static_cast<uint16_t>(i), 0, 9, speech[i]));
    ASSERT_TRUE(waitFor([&] { return engine.counters().received == speech.size(); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(engine.step());
    EXPECT_NE(playedFrames(engine).back(), kSilentFrame);
}

// A relay address or port that is not usable is refused before anything is sent: a port of
// 16 bits and more must not wrap around onto another.
TEST(VoiceEngineTest, RefusesAddressesAndPortsOutOfRangeAndSendsNothing) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    const int relayPort = relay.port();
    const struct {
        const char* own;
        int localPort;
        const char* remote;
        int remotePort;
    } cases[] = {
        {"error", port.port(), "127.0.0.1", relayPort},
        {"", port.port(), "127.0.0.1", relayPort},
        {nullptr, port.port(), "127.0.0.1", relayPort},
        {"127.0.0.1", port.port(), "localhost", relayPort},
        {"127.0.0.1", port.port(), "127.0.1", relayPort},
        {"127.0.0.1", port.port(), "::1", relayPort},
        {"127.0.0.1", port.port(), "127.0.0.1 ", relayPort},
        {"127.0.0.1", port.port(), nullptr, relayPort},
        {"127.0.0.1", port.port(), "127.0.0.1", 0},
        {"127.0.0.1", port.port(), "127.0.0.1", -1},
        {"127.0.0.1", port.port(), "127.0.0.1", relayPort + 65536},
        {"127.0.0.1", 0, "127.0.0.1", relayPort},
        {"127.0.0.1", port.port() + 65536, "127.0.0.1", relayPort},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.own ? row.own : "(none)") + ":" + std::to_string(row.localPort) +
                     " -> " + (row.remote ? row.remote : "(none)") + ":" + std::to_string(row.remotePort));
        kits::VoiceEngine engine;
        UMCS_EngineConfig config{};
        ASSERT_EQ(engine.init(&config), 0);
        ASSERT_EQ(engine.createLocal(1), 0);
        ASSERT_EQ(engine.setLocalCodec(7), 0);
        EXPECT_EQ(engine.transportStart(row.own, row.localPort, row.remote, row.remotePort, nullptr, nullptr),
                  -1);
        EXPECT_FALSE(engine.isTransportOpen());
        EXPECT_EQ(engine.startSendLocal(1), 0);
        EXPECT_FALSE(engine.step());
        EXPECT_EQ(engine.counters().sent, 0u);
    }
    EXPECT_EQ(relay.receive(0), "");
}

TEST(VoiceEngineTest, CallsFollowTheEngineStateAndUninitJoinsEveryThread) {
    kits::VoiceEngine engine;
    // Nothing before the engine is up.
    EXPECT_EQ(engine.createLocal(1), -1);
    EXPECT_EQ(engine.createRemote(1), -1);
    EXPECT_EQ(engine.setMute(1), -1);
    EXPECT_EQ(engine.init(nullptr), -1);
    UMCS_EngineConfig external{};
    external.transportMode = 1;
    EXPECT_EQ(engine.init(&external), -1);
    EXPECT_FALSE(engine.isInited());

    std::vector<std::pair<int, std::string>> traced;
    static std::vector<std::pair<int, std::string>>* traces = nullptr;
    traces = &traced;
    UMCS_EngineConfig config{};
    config.traceFilter = UMCS_TRACE_STATE;
    config.trace = [](int level, const char* text) { traces->emplace_back(level, text); };
    ASSERT_EQ(engine.init(&config), 0);
    EXPECT_EQ(engine.init(&external), 0);  // up already
    EXPECT_EQ(engine.createLocal(2), -1);
    EXPECT_EQ(engine.startSendLocal(1), -1);  // no local channel
    ASSERT_EQ(engine.createLocal(1), 0);
    EXPECT_EQ(engine.startSendLocal(1), -1);  // no codec
    EXPECT_EQ(engine.setLocalCodec(8), -1);
    ASSERT_EQ(engine.setLocalCodec(7), 0);
    EXPECT_EQ(engine.localCodec(), 7);
    ASSERT_EQ(engine.setLoudspeakerStatus(1), 0);
    EXPECT_TRUE(engine.isLoudspeakerOn());

    const size_t threadsBefore = kqx::testing::processThreads();
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    ASSERT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              0);
    EXPECT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              -1);
    EXPECT_EQ(kqx::testing::processThreads(), threadsBefore + 3);
    ASSERT_EQ(engine.startSendLocal(1), 0);
    EXPECT_TRUE(engine.isSending());
    EXPECT_FALSE(relay.receive(kqx::testing::kCrossThreadLimit).empty());

    ASSERT_EQ(engine.uninit(), 0);
    EXPECT_EQ(kqx::testing::processThreads(), threadsBefore);
    EXPECT_FALSE(engine.isInited());
    EXPECT_FALSE(engine.isSending());
    EXPECT_FALSE(engine.isTransportOpen());
    EXPECT_EQ(engine.uninit(), 0);  // a second tear-down does nothing
    EXPECT_EQ(engine.createLocal(1), -1);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced.back().second, "engine shut down");

    // And it comes up again.
    ASSERT_EQ(kqx::testing::startCallMedia(engine, port.port(), relay.port()), 0);
    EXPECT_TRUE(engine.isTransportOpen());
}

TEST(VoiceEngineTest, CInterfaceDrivesTheSharedEngine) {
    kits::VoiceEngine& engine = kits::VoiceEngine::shared();
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    UMCS_EngineConfig config{};
    ASSERT_EQ(UMCS_Engine_Init(&config), 0);
    ASSERT_EQ(UMCS_Audio_CreateLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_SetLocalCodec(7), 0);
    ASSERT_EQ(UMCS_Transport_Start("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr), 0);
    ASSERT_EQ(UMCS_Audio_CreateRemote(1), 0);
    ASSERT_EQ(UMCS_Audio_StartRecvRemote(1), 0);
    ASSERT_EQ(UMCS_Audio_StartSendLocal(1), 0);
    EXPECT_TRUE(engine.isSending() && engine.isReceiving());

    // Mute as the bridge does it: stop sending, then the engine's mute.
    ASSERT_EQ(UMCS_Audio_StopSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_SetMute(1), 0);
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 0u);
    ASSERT_EQ(UMCS_Audio_StartSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_SetMute(0), 0);
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 1u);

    ASSERT_EQ(UMCS_Audio_StopSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_DeleteLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_StopRecvRemote(1), 0);
    ASSERT_EQ(UMCS_Audio_DeleteRemote(1), 0);
    ASSERT_EQ(UMCS_Engine_Uninit(), 0);
    EXPECT_FALSE(engine.isInited());
    EXPECT_FALSE(engine.isTransportOpen());
}

}  // namespace
