// Voice engines talking through the sandbox's relay: each party registers from its call port
// (the socket held on the wildcard address, as signalling leaves it), then its engine binds
// 127.0.0.1 and the same port and sends its speech to the relay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/kits/MediaPacket.h"
#include "platform/kits/VoiceEngine.h"
#include "sandbox/VoiceCallServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VoiceTesting.h"

namespace {

using kqx::testing::waitFor;

constexpr const char* kRelayTestKey = "relay-media-key";
const std::vector<int16_t> kRelaySilentFrame(320, 0);

std::string relaySignallingBytes(std::initializer_list<std::string> strings) {
    std::string bytes(4, '\0');
    for (const std::string& text : strings) {
        bytes.push_back(static_cast<char>(text.size() >> 8));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    }
    return bytes;
}

// Sends from the socket to 127.0.0.1:port and reads the reply's status and strings; -1 when
// no reply came.
int askFromSocket(int socket, int port, const std::string& request,
                  std::vector<std::string>* strings = nullptr) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::sendto(socket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd watched{socket, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(kqx::testing::kCrossThreadLimit * 1000)) <= 0) return -1;
    char reply[1024];
    const ssize_t length = ::recv(socket, reply, sizeof reply, 0);
    if (length < 4) return -1;
    for (size_t at = 4; strings && at + 2 <= static_cast<size_t>(length);) {
        const size_t size =
            (static_cast<unsigned char>(reply[at]) << 8) | static_cast<unsigned char>(reply[at + 1]);
        strings->emplace_back(reply + at + 2, std::min(size, static_cast<size_t>(length) - at - 2));
        at += 2 + size;
    }
    return static_cast<int>((static_cast<uint32_t>(static_cast<unsigned char>(reply[0])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(reply[1])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(reply[2])) << 8) |
                            static_cast<unsigned char>(reply[3]));
}

// The demo seeker (A) calls the demo company (B) through the relay: the call and the
// registration from A's call port, the acceptance from B's.
class RelayedVoiceCall : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        std::vector<std::string> call;
        ASSERT_EQ(askFromSocket(portA.socket(), server.controlPort(),
                                relaySignallingBytes({"call", kRelayTestKey, "238514", "561207"}), &call),
                  200);
        ASSERT_EQ(call.size(), 3u);
        session = call[0];
        relayPort = std::stoi(call[2]);
        const std::string triple = relaySignallingBytes({kRelayTestKey, "238514", session});
        ASSERT_EQ(askFromSocket(portA.socket(), relayPort, triple), 200);
        ASSERT_EQ(askFromSocket(portB.socket(), relayPort, triple), 200);
    }

    void startEngines(kits::VoicePacing pacing) {
        for (auto* engine : {&a, &b}) ASSERT_TRUE(engine->usePacing(pacing));
        ASSERT_TRUE(a.useMicrophone(
            device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("seeker-voice.wav"))));
        ASSERT_TRUE(b.useMicrophone(
            device::CallMicrophone::fromFile(kqx::testing::voiceFixturePath("company-voice.wav"))));
        ASSERT_EQ(kqx::testing::startCallMedia(a, portA.port(), relayPort), 0);
        ASSERT_EQ(kqx::testing::startCallMedia(b, portB.port(), relayPort), 0);
    }

    // A tick on each side in turn, each waiting until the relay has passed on what it sent.
    void stepBoth(size_t ticks) {
        for (size_t i = 0; i < ticks; ++i) {
            for (const auto& turn : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                kits::VoiceEngine* from = turn.first;
                kits::VoiceEngine* to = turn.second;
                ASSERT_TRUE(from->step());
                ASSERT_TRUE(waitFor([&] {
                    return to->counters().received + to->counters().dropped >= from->counters().sent;
                }));
            }
        }
    }

    static std::vector<std::vector<int16_t>> heardFrames(const kits::VoiceEngine& engine) {
        std::vector<std::vector<int16_t>> frames;
        for (const auto& frame : engine.speaker().frames()) frames.push_back(frame.samples);
        return frames;
    }

    sandbox::VoiceCallServer server{{"127.0.0.1", 0, 0, kRelayTestKey, nullptr, 120}};
    kqx::testing::HeldCallPort portA, portB;
    std::string session;
    int relayPort = 0;
    kits::VoiceEngine a, b;
};

TEST_F(RelayedVoiceCall, SteppedBothWaysEachSidePlaysLibopusDecodingOfTheOthersPackets) {
    startEngines(kits::VoicePacing::Stepped);
    constexpr size_t kTicks = 80;
    stepBoth(kTicks);

    const struct {
        const char* clip;
        const kits::VoiceEngine& listener;
        size_t lead;  // silent frames while the jitter buffer fills
    } directions[] = {{"seeker-voice.wav", b, 2}, {"company-voice.wav", a, 3}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.clip);
        std::vector<std::vector<int16_t>> expected(direction.lead, kRelaySilentFrame);
        kqx::testing::BareOpus opus;
        for (const auto& frame :
             kqx::testing::voiceFrames(kqx::testing::voiceFixture(direction.clip), kTicks - direction.lead))
            expected.push_back(opus.decode(opus.encode(frame)));
        EXPECT_EQ(heardFrames(direction.listener), expected);
    }
    EXPECT_EQ(server.forwardedCount(), 2 * kTicks);
}

TEST_F(RelayedVoiceCall, RealTimeSpeechCorrelatesBothWaysAndMutingSilencesTheFarSide) {
    startEngines(kits::VoicePacing::RealTime);
    constexpr size_t kFrames = 100;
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

    ASSERT_EQ(b.setMute(1), 0);
    const size_t sentAtMute = b.counters().sent;
    const size_t heardAtMute = a.speaker().framesPlayed();
    ASSERT_TRUE(waitFor([&] { return a.speaker().framesPlayed() >= heardAtMute + 30; }));
    EXPECT_EQ(b.counters().sent, sentAtMute);
    const auto frames = heardFrames(a);
    for (size_t i = frames.size() - 15; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i], kRelaySilentFrame);
    }
}

TEST_F(RelayedVoiceCall, AThirdPortsMediaIsNeitherForwardedNorPlayed) {
    startEngines(kits::VoicePacing::Stepped);
    kqx::testing::LoopbackUdp stranger;
    kqx::testing::BareOpus opus;
    const auto frames = kqx::testing::voiceFrames(kqx::testing::voiceFixture("seeker-voice.wav"), 40);
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string media =
            kits::writeMediaPacket(static_cast<uint16_t>(i), 0, 5, opus.encode(frames[i]));
        stranger.sendTo(relayPort, media);
        stranger.sendTo(portB.port(), media);
    }
    ASSERT_TRUE(waitFor(
        [&] { return server.droppedCount() == frames.size() && b.counters().dropped == frames.size(); }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(b.step());
    // What the relay forwarded is B's own speech to A, nothing of the stranger's.
    ASSERT_TRUE(waitFor([&] { return a.counters().received == b.counters().sent; }));
    EXPECT_EQ(server.forwardedCount(), b.counters().sent);
    EXPECT_EQ(b.counters().received, 0u);
    for (const auto& frame : heardFrames(b)) EXPECT_EQ(frame, kRelaySilentFrame);
}

TEST_F(RelayedVoiceCall, AnEndedSessionForwardsNothing) {
    startEngines(kits::VoicePacing::Stepped);
    stepBoth(10);
    const size_t forwarded = server.forwardedCount();
    ASSERT_EQ(forwarded, 20u);

    // "end" leaves from the caller's call port + 10.
    const int endSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(static_cast<uint16_t>(portA.port() + 10));
    ASSERT_EQ(::bind(endSocket, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    EXPECT_EQ(askFromSocket(endSocket, server.controlPort(),
                            relaySignallingBytes({"end", session, std::to_string(relayPort)})),
              200);
    ::close(endSocket);

    const size_t droppedBefore = server.droppedCount();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(a.step());
        ASSERT_TRUE(b.step());
    }
    ASSERT_TRUE(waitFor([&] { return server.droppedCount() == droppedBefore + 20; }));
    EXPECT_EQ(server.forwardedCount(), forwarded);
    EXPECT_EQ(a.counters().received, 10u);
    EXPECT_EQ(b.counters().received, 10u);
}

}  // namespace
