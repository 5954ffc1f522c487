#include "platform/kits/VoiceEngine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "platform/device/SystemAudio.h"
#include "platform/kits/MediaPacket.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/SoundDeviceTesting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VoiceTesting.h"

namespace {

using kqx::testing::waitFor;

const std::vector<int16_t> kSilentVoiceFrame(320, 0);

// Two parties in one process, each engine the other's relay, stepped.
class SteppedVoiceCall : public ::testing::Test {
  protected:
    void SetUp() override { call.start(kits::VoicePacing::Stepped, call.portB.port(), call.portA.port()); }

    kqx::testing::SpeechCall call;
    kits::VoiceEngine& a = call.a;
    kits::VoiceEngine& b = call.b;
};

TEST_F(SteppedVoiceCall, EachSidePlaysLibopusDecodingOfTheOthersClipSampleForSample) {
    constexpr size_t kTicks = 120;
    call.stepBoth(kTicks);

    call.expectSteppedPlayout(kTicks);
    EXPECT_EQ(a.counters().sent, kTicks);
    EXPECT_EQ(b.counters().received, kTicks);
    EXPECT_EQ(a.counters().dropped + b.counters().dropped, 0u);
}

TEST_F(SteppedVoiceCall, MutedSideSendsNothingAndTheFarSideFallsSilentAfterConcealing) {
    call.stepBoth(20);
    ASSERT_EQ(a.setMute(1), 0);
    const size_t sentBefore = a.counters().sent;
    const size_t playedBefore = b.speaker()->framesPlayed();
    call.stepBoth(20);

    EXPECT_EQ(a.counters().sent, sentBefore);
    EXPECT_TRUE(a.isMuted());
    const auto frames = kqx::testing::playedFrames(b);
    // The two frames still buffered, then three concealed, then silence.
    const size_t concealedEnd = playedBefore + 2 + 3;
    for (size_t i = concealedEnd; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i], kSilentVoiceFrame);
    }
    EXPECT_EQ(b.counters().concealed, 3u);

    ASSERT_EQ(a.setMute(0), 0);
    call.stepBoth(10);
    EXPECT_GT(a.counters().sent, sentBefore);
    EXPECT_NE(kqx::testing::playedFrames(b).back(), kSilentVoiceFrame);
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
    kqx::testing::SpeechCall call;
    const double started = device::callAudioTime();
    call.start(kits::VoicePacing::RealTime, call.portB.port(), call.portA.port());
    call.expectEachHearsTheOther();

    // Playout keeps the clock: no frame plays before its 20 ms have come.
    const auto frames = call.b.speaker()->frames();
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(frames[i].time, started + 0.02 * static_cast<double>(i) - 0.001);
    }
    call.expectMuteSilences(call.a, call.b);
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
    for (const auto& frame : kqx::testing::playedFrames(engine)) EXPECT_EQ(frame, kSilentVoiceFrame);
    EXPECT_EQ(engine.counters().received, 0u);

    for (size_t i = 0; i < speech.size(); ++i)
        relay.sendTo(port.port(), kits::writeMediaPacket(static_cast<uint16_t>(i), 0, 9, speech[i]));
    ASSERT_TRUE(waitFor([&] { return engine.counters().received == speech.size(); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(engine.step());
    EXPECT_NE(kqx::testing::playedFrames(engine).back(), kSilentVoiceFrame);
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
        {"127.0.0.1", port.port(), "0.0.0.0", relayPort},
        {"127.0.0.1", port.port(), "255.255.255.255", relayPort},
        {"127.0.0.1", port.port(), "239.1.2.3", relayPort},
        {"0.0.0.0", port.port(), "127.0.0.1", relayPort},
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

    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    ASSERT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              0);
    EXPECT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              -1);
    EXPECT_EQ(kqx::testing::processThreads("voice-"), 3u);
    ASSERT_EQ(engine.startSendLocal(1), 0);
    EXPECT_TRUE(engine.isSending());
    EXPECT_FALSE(relay.receive(kqx::testing::kCrossThreadLimit).empty());

    ASSERT_EQ(engine.uninit(), 0);
    EXPECT_EQ(kqx::testing::processThreads("voice-"), 0u);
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

// The shared engine through the C interface, with the call microphone and speaker the
// settings name.
TEST(VoiceEngineTest, CInterfaceDrivesTheSharedEngineWithTheSettingsMicrophoneAndSpeaker) {
    kqx::testing::SettingsOverride settings(
        nlohmann::json{{"device.callMicrophone", kqx::testing::voiceFixturePath("seeker-voice.wav")},
                       {"device.callSpeakerFile", "heard.wav"}});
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

    // Mute as the bridge does it: stop sending, then the engine's mute. The microphone runs on.
    ASSERT_EQ(UMCS_Audio_StopSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_SetMute(1), 0);
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 0u);
    ASSERT_EQ(UMCS_Audio_StartSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_SetMute(0), 0);
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 1u);
    const auto frames = kqx::testing::voiceFrames(kqx::testing::voiceFixture("seeker-voice.wav"), 2);
    kqx::testing::BareOpus opus;
    const std::string datagram = relay.receive(kqx::testing::kCrossThreadLimit);
    const auto sent = kits::readMediaPacket(datagram);
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::string(sent->payload), opus.encode(frames[1]));

    // The relay's three packets fill the jitter buffer; the speaker plays and keeps them.
    for (uint16_t sequence = 0; sequence < 3; ++sequence)
        relay.sendTo(port.port(), kits::writeMediaPacket(sequence, 0, 3, sent->payload));
    ASSERT_TRUE(waitFor([&] { return engine.counters().received == 3; }));
    ASSERT_TRUE(engine.step());

    ASSERT_EQ(UMCS_Audio_StopSendLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_DeleteLocal(1), 0);
    ASSERT_EQ(UMCS_Audio_StopRecvRemote(1), 0);
    ASSERT_EQ(UMCS_Audio_DeleteRemote(1), 0);
    ASSERT_EQ(UMCS_Engine_Uninit(), 0);
    EXPECT_FALSE(engine.isInited());
    EXPECT_FALSE(engine.isTransportOpen());
    const auto heard = base::files::read(base::files::join(base::paths::home(), "heard.wav"));
    ASSERT_TRUE(heard);
    const auto clip = device::pcm::read(*heard);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, engine.speaker()->samples());
    EXPECT_EQ(clip->samples.size(), 3u * 320);
    EXPECT_NE(kqx::testing::playedFrames(engine).back(), kSilentVoiceFrame);
}

// A party that says nothing (not answered yet, muted) still shows the relay and the far side
// that it is there: a keep-alive a second, which the far side counts and does not play.
TEST(VoiceEngineTest, SayingNothingItSendsAKeepAliveASecondThatTheFarSideCountsAndDoesNotPlay) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    UMCS_EngineConfig config{};
    ASSERT_EQ(engine.init(&config), 0);
    ASSERT_EQ(engine.createLocal(1), 0);
    ASSERT_EQ(engine.setLocalCodec(7), 0);
    EXPECT_EQ(engine.relayDatagrams(), -1);
    ASSERT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              0);
    ASSERT_EQ(engine.createRemote(1), 0);
    ASSERT_EQ(engine.startRecvRemote(1), 0);
    EXPECT_EQ(engine.relayDatagrams(), 0);

    // Not sending yet: ticks 50 and 100 each send one, and nothing else goes.
    const auto keepAlivesAfter = [&](size_t ticks) {
        std::vector<std::string> datagrams;
        for (size_t i = 0; i < ticks; ++i) EXPECT_TRUE(engine.step());
        for (std::string datagram = relay.receive(0.05); !datagram.empty(); datagram = relay.receive(0.05))
            datagrams.push_back(datagram);
        return datagrams;
    };
    auto held = keepAlivesAfter(120);
    ASSERT_EQ(held.size(), 2u);
    for (const auto& datagram : held) {
        EXPECT_TRUE(kits::isKeepAlivePacket(datagram));
        EXPECT_FALSE(kits::readMediaPacket(datagram));
    }
    EXPECT_EQ(engine.counters().sent, 0u);
    EXPECT_EQ(engine.counters().keepAlivesSent, 2u);

    // Speaking, it sends speech only; muted, keep-alives again, a second after its last speech.
    ASSERT_EQ(engine.startSendLocal(1), 0);
    const auto speaking = keepAlivesAfter(10);
    ASSERT_EQ(speaking.size(), 10u);
    for (const auto& datagram : speaking) EXPECT_TRUE(kits::readMediaPacket(datagram));
    ASSERT_EQ(engine.setMute(1), 0);
    EXPECT_TRUE(keepAlivesAfter(49).empty());
    const auto muted = keepAlivesAfter(1);
    ASSERT_EQ(muted.size(), 1u);
    EXPECT_TRUE(kits::isKeepAlivePacket(muted[0]));

    // The relay's keep-alive is counted as the relay's, and plays nothing.
    relay.sendTo(port.port(), kits::writeKeepAlivePacket(1, 0, 77));
    ASSERT_TRUE(waitFor([&] { return engine.counters().keepAlivesReceived == 1; }));
    const auto counters = engine.counters();
    EXPECT_EQ(counters.fromRelay, 1u);
    EXPECT_EQ(counters.received + counters.dropped, 0u);
    EXPECT_EQ(engine.relayDatagrams(), 1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(engine.step());
    for (const auto& frame : kqx::testing::playedFrames(engine)) EXPECT_EQ(frame, kSilentVoiceFrame);
    ASSERT_EQ(engine.uninit(), 0);
    EXPECT_EQ(engine.relayDatagrams(), -1);
}

// Fault: a party whose encoder gave no packet returned before its keep-alive and sent nothing
// at all, so that the far side's silence watch ended a live call after a minute. With no speech
// going it sends a keep-alive a second, as a muted party does.
TEST(VoiceEngineTest, APartyWhoseEncoderFailsStillSendsAKeepAliveASecond) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    ASSERT_TRUE(engine.useFailingEncoder(true));
    UMCS_EngineConfig config{};
    ASSERT_EQ(engine.init(&config), 0);
    ASSERT_EQ(engine.createLocal(1), 0);
    ASSERT_EQ(engine.setLocalCodec(7), 0);
    ASSERT_EQ(engine.transportStart("127.0.0.1", port.port(), "127.0.0.1", relay.port(), nullptr, nullptr),
              0);
    ASSERT_EQ(engine.startSendLocal(1), 0);
    EXPECT_FALSE(engine.useFailingEncoder(false));  // not while the transport is open
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 0u);
    ASSERT_EQ(engine.counters().keepAlivesSent, 2u);
    for (int i = 0; i < 2; ++i) {
        const std::string datagram = relay.receive(kqx::testing::kCrossThreadLimit);
        EXPECT_TRUE(kits::isKeepAlivePacket(datagram));
    }
    EXPECT_TRUE(relay.receive(0.05).empty());
    ASSERT_EQ(engine.uninit(), 0);
}

// Fault: the speaker kept every frame a call played (125 MB an hour), after the call too. A
// long call holds a bounded tail, which a call this long has filled before the count starts.
TEST(VoiceEngineTest, TheSpeakerOfALongSteppedCallHoldsBoundedMemory) {
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    ASSERT_EQ(kqx::testing::startCallMedia(engine, port.port(), relay.port()), 0);
    for (size_t i = 0; i < device::CallSpeaker::kKeptFrames; ++i) ASSERT_TRUE(engine.step());
    size_t growth = 0;
    {
        // Ten more tails' worth: ten minutes of a call, some 7 MB had every frame stayed.
        kqx::testing::AllocationPeak peak;
        for (size_t i = 0; i < 10 * device::CallSpeaker::kKeptFrames; ++i) ASSERT_TRUE(engine.step());
        growth = peak.growth();
    }
    EXPECT_LT(growth, 512u * 1024);
    EXPECT_EQ(engine.speaker()->framesPlayed(), 11 * device::CallSpeaker::kKeptFrames);
    EXPECT_EQ(engine.speaker()->frames().size(), device::CallSpeaker::kKeptFrames);
}

// --- The machine's sound devices, through SDL's disk driver in a child process

constexpr const char* kVoiceDeviceChild = "KQX_VOICE_DEVICE_CHILD";

// Fault: un-init kept the last call's microphone, whose capture held the machine's input open
// and grew a buffer nobody took (32 KB a second), and the speaker's stream, so that the output
// never closed.
TEST(VoiceEngineDeviceTest, EachCallReleasesTheInputAtOnceAndTheOutputOnceIdle) {
    const std::string folder = kqx::testing::sandboxHome() + "/voice-devices";
    ASSERT_TRUE(base::files::createDirectories(folder));
    ASSERT_TRUE(base::files::writeAtomically(folder + "/in.raw", kqx::testing::rawTone(700, 16000, 30)));
    kqx::testing::SettingsOverride system(R"({"device.audio": "system"})");
    auto environment = kqx::testing::diskAudioEnvironment(folder, folder + "/in.raw");
    environment.push_back(std::string(kVoiceDeviceChild) + "=1");
    std::string output;
    EXPECT_TRUE(kqx::testing::runTestInChild("VoiceEngineDeviceChild.ReleasesTheDevicesAfterEachCall",
                                             environment, &output))
        << output;
}

TEST(VoiceEngineDeviceChild, ReleasesTheDevicesAfterEachCall) {
    if (!std::getenv(kVoiceDeviceChild)) GTEST_SKIP() << "run by VoiceEngineDeviceTest in a child process";
    ASSERT_EQ(device::audioBackend(), device::AudioBackend::System);
    auto& devices = device::SystemAudio::shared();
    kqx::testing::HeldCallPort port;
    kqx::testing::LoopbackUdp relay;
    kits::VoiceEngine engine;
    ASSERT_TRUE(engine.usePacing(kits::VoicePacing::Stepped));
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        ASSERT_EQ(kqx::testing::startCallMedia(engine, port.port(), relay.port()), 0);
        EXPECT_TRUE(devices.isCaptureOpen());
        // The input delivers on its own clock: some of its tone reaches the microphone.
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            EXPECT_TRUE(engine.step());
            return engine.counters().sent > 0 && devices.isOutputOpen();
        }));
        ASSERT_EQ(engine.uninit(), 0);
        EXPECT_FALSE(devices.isCaptureOpen());
        EXPECT_GT(engine.microphoneStartTime(), 0);
        // The output stays for its idle time, in case another sound follows, then closes.
        EXPECT_TRUE(devices.isOutputOpen());
        base::Clock::advance(device::SystemAudio::kIdleSeconds);
        EXPECT_TRUE(kqx::testing::waitFor([&] { return !devices.isOutputOpen(); }));
    }
}

}  // namespace
