// Voice engines talking through the sandbox's relay: each party registers from its call port
// (the socket held on the wildcard address, as signalling leaves it), then its engine binds
// 127.0.0.1 and the same port and sends its speech to the relay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/kits/MediaPacket.h"
#include "platform/kits/VoiceEngine.h"
#include "sandbox/VoiceCallServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VoiceTesting.h"

namespace {

using kqx::testing::waitFor;

// The server is constructed with this key, and the "call" request and both registrations repeat
// it.
constexpr const char* kRelayTestKey = "relay-media-key";
// What playout holds when nothing was received: 320 zero samples. Frames are compared as whole
// vectors, so a frame of another length fails as well.
const std::vector<int16_t> kRelaySilentFrame(320, 0);

// Writes four zero bytes, then each string behind its length in two bytes, high byte first: "call"
// becomes 00 04 63 61 6C 6C. A string must stay below 65536 bytes, since higher bits of its length
// are dropped.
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
    // The limit is in seconds and poll takes milliseconds. A timeout (0) and a poll error (-1)
    // both end as no reply.
    if (::poll(&watched, 1, static_cast<int>(kqx::testing::kCrossThreadLimit * 1000)) <= 0) return -1;
    char reply[1024];
    const ssize_t length = ::recv(socket, reply, sizeof reply, 0);
    // Four bytes of status are the least a reply can hold; the test also catches recv's own -1.
    if (length < 4) return -1;
    // Skipped when the caller wants no strings. Each round needs two readable length bytes: in a
    // 10-byte reply with one 4-byte string, at goes from 4 to 10 and the loop ends.
    for (size_t at = 4; strings && at + 2 <= static_cast<size_t>(length);) {
        // Through unsigned char, because a plain char may be signed and a byte of 0x80 or more
        // would turn negative.
        const size_t size =
            (static_cast<unsigned char>(reply[at]) << 8) | static_cast<unsigned char>(reply[at + 1]);
        // A length that claims more than what arrived is cut to the bytes left, so nothing past
        // the datagram is read.
        strings->emplace_back(reply + at + 2, std::min(size, static_cast<size_t>(length) - at - 2));
        at += 2 + size;
    }
    // Big-endian, like the lengths: 00 00 00 C8 gives 200.
    return static_cast<int>((static_cast<uint32_t>(static_cast<unsigned char>(reply[0])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(reply[1])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(reply[2])) << 8) |
                            static_cast<unsigned char>(reply[3]));
}

// The demo seeker (A) calls the demo company (B) through the relay: the call and the
// registration from A's call port, the acceptance from B's.
class RelayedVoiceCall : public ::testing::Test {
  protected:
    // The order matters: the answer to "call" supplies the session and the relay port that both
    // registrations need.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        std::vector<std::string> reply;
        ASSERT_EQ(askFromSocket(call.portA.socket(), server.controlPort(),
                                relaySignallingBytes({"call", kRelayTestKey, "238514", "561207"}), &reply),
                  200);
        // Fatal, because the first and third strings are read by index just below.
        ASSERT_EQ(reply.size(), 3u);
        session = reply[0];
        relayPort = std::stoi(reply[2]);
        // Both ports send this same request, with the caller's id even from B's; the two differ
        // only in the socket they leave from.
        const std::string triple = relaySignallingBytes({kRelayTestKey, "238514", session});
        ASSERT_EQ(askFromSocket(call.portA.socket(), relayPort, triple), 200);
        ASSERT_EQ(askFromSocket(call.portB.socket(), relayPort, triple), 200);
    }
    // Both engines get the relay's port as their destination, so neither sends straight to the
    // other.
    void startMedia(kits::VoicePacing pacing) { call.start(pacing, relayPort, relayPort); }

    // Declared before the call, so it is destroyed after it and outlives the engines that send to
    // it. The references a and b need call to be declared ahead of them.
    sandbox::VoiceCallServer server{{"127.0.0.1", 0, 0, kRelayTestKey, nullptr, 120, nullptr}};
    kqx::testing::SpeechCall call;
    kits::VoiceEngine& a = call.a;
    kits::VoiceEngine& b = call.b;
    std::string session;
    int relayPort = 0;
};

TEST_F(RelayedVoiceCall, SteppedBothWaysEachSidePlaysLibopusDecodingOfTheOthersPackets) {
    startMedia(kits::VoicePacing::Stepped);
    constexpr size_t kTicks = 80;
    call.stepBoth(kTicks);
    call.expectSteppedPlayout(kTicks);
    // One packet a tick from each side: 80 ticks make 160.
    EXPECT_EQ(server.forwardedCount(), 2 * kTicks);
}

TEST_F(RelayedVoiceCall, RealTimeSpeechCorrelatesBothWaysAndMutingSilencesTheFarSide) {
    startMedia(kits::VoicePacing::RealTime);
    call.expectEachHearsTheOther();
    call.expectMuteSilences(b, a);
}

// Every frame of the stranger goes out twice, once to the relay and once straight to B's port, so
// the relay and B's engine must each turn it away on their own.
TEST_F(RelayedVoiceCall, AThirdPortsMediaIsNeitherForwardedNorPlayed) {
    startMedia(kits::VoicePacing::Stepped);
    kqx::testing::LoopbackUdp stranger;
    kqx::testing::BareOpus opus;
    const auto frames = kqx::testing::voiceFrames(kqx::testing::voiceFixture("seeker-voice.wav"), 40);
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string media =
            kits::writeMediaPacket(static_cast<uint16_t>(i), 0, 5, opus.encode(frames[i]));
        stranger.sendTo(relayPort, media);
        stranger.sendTo(call.portB.port(), media);
    }
    // Both counts must settle at exactly the number of frames before B plays anything; otherwise
    // the silence checked below could just mean that the packets had not arrived yet.
    ASSERT_TRUE(waitFor(
        [&] { return server.droppedCount() == frames.size() && b.counters().dropped == frames.size(); }));
    // Only B is stepped. A sends nothing, so B must have received nothing and everything forwarded
    // must be B's.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(b.step());
    // What the relay forwarded is B's own speech to A, nothing of the stranger's.
    ASSERT_TRUE(waitFor([&] { return a.counters().received == b.counters().sent; }));
    EXPECT_EQ(server.forwardedCount(), b.counters().sent);
    EXPECT_EQ(b.counters().received, 0u);
    for (const auto& frame : kqx::testing::playedFrames(b)) EXPECT_EQ(frame, kRelaySilentFrame);
}

TEST_F(RelayedVoiceCall, AnEndedSessionForwardsNothing) {
    startMedia(kits::VoicePacing::Stepped);
    call.stepBoth(10);
    const size_t forwarded = server.forwardedCount();
    // Ten ticks with a packet from each side. This count is the baseline that must not move once
    // the session has ended.
    ASSERT_EQ(forwarded, 20u);

    // "end" leaves from the caller's call port + 10.
    const int endSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(static_cast<uint16_t>(call.portA.port() + 10));
    ASSERT_EQ(::bind(endSocket, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    // Goes to the control port, as "call" did, and names the session together with its relay port.
    EXPECT_EQ(askFromSocket(endSocket, server.controlPort(),
                            relaySignallingBytes({"end", session, std::to_string(relayPort)})),
              200);
    ::close(endSocket);

    // Taken after the "end" was answered, so the 20 further drops are the packets of the ten steps
    // below.
    const size_t droppedBefore = server.droppedCount();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(a.step());
        ASSERT_TRUE(b.step());
    }
    // Waiting for all 20 drops comes first: an unchanged forwarded count proves nothing while
    // packets are still on their way.
    ASSERT_TRUE(waitFor([&] { return server.droppedCount() == droppedBefore + 20; }));
    EXPECT_EQ(server.forwardedCount(), forwarded);
    // The ten packets from before the end, and none since.
    EXPECT_EQ(a.counters().received, 10u);
    EXPECT_EQ(b.counters().received, 10u);
}

}  // namespace
