/*
 * Drives voice engines over loopback UDP and checks what their speakers played. Recorded clips are
 * cut into frames of 320 samples, 20 ms at 16 kHz. Stepped calls are compared sample for sample
 * with what a separate libopus encoder and decoder make of the same clip; calls running on their
 * own are compared by correlation, which tolerates delay and concealed frames. A SpeechCall is
 * started first, then stepped or waited on, and its expectations read the speakers' frames and the
 * engines' counters.
 */
#include "tests/support/VoiceTesting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <opus/opus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Files.h"
#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {
namespace {

// The port in the address stays 0, so the kernel picks a free one, and getsockname reads the
// choice back into the same structure. The caller owns the descriptor and closes it.
int boundLoopbackSocket(const char* address, bool reuse, int* port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // This has to come before bind to take effect there. On Linux a second UDP socket that sets
    // the option too can then bind the same port.
    if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    socklen_t length = sizeof local;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ADD_FAILURE() << "cannot bind a UDP socket on " << address;
    }
    *port = ntohs(local.sin_port);
    return fd;
}

}  // namespace

std::string voiceFixturePath(const std::string& name) {
    return demoDataFolder() + "/audio/" + name;
}

std::vector<int16_t> voiceFixture(const std::string& name) {
    const auto bytes = base::files::read(voiceFixturePath(name));
    const auto clip = bytes ? device::pcm::read(*bytes) : std::nullopt;
    if (!clip || clip->sampleRate != 16000 || clip->channels != 1) {
        ADD_FAILURE() << "the speech fixture " << name << " is missing or not 16-kHz mono";
        return {};
    }
    return clip->samples;
}

// The last frame is filled up with zeros, as the codec takes whole frames only: 700 samples give
// three frames, the third with 60 samples of the clip and 260 zeros. An empty clip gives no
// frames.
std::vector<std::vector<int16_t>> voiceFrames(const std::vector<int16_t>& samples, size_t limit) {
    std::vector<std::vector<int16_t>> frames;
    for (size_t from = 0; from < samples.size() && frames.size() < limit; from += 320) {
        std::vector<int16_t> frame(
            samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), from + 320)));
        frame.resize(320, 0);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Encoder and decoder both carry state from one frame to the next, so one object serves one
// stream, with its frames in order. The rate, mode and bitrate shape the decoded samples, and
// expectSteppedPlayout compares those exactly: a change here must match the engine's codec.
BareOpus::BareOpus() {
    int error = 0;
    encoder_ = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(32000));
    opus_encoder_ctl(encoder_, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    decoder_ = opus_decoder_create(16000, 1, &error);
}

BareOpus::~BareOpus() {
    opus_encoder_destroy(encoder_);
    opus_decoder_destroy(decoder_);
}

// The frame must hold at least 320 samples, since that many are read whatever its size. An encoder
// error, which is a negative count, comes back as an empty string.
std::string BareOpus::encode(const std::vector<int16_t>& frame) {
    unsigned char packet[1275];
    const int bytes = opus_encode(encoder_, frame.data(), 320, packet, sizeof packet);
    return bytes > 0 ? std::string(reinterpret_cast<char*>(packet), static_cast<size_t>(bytes))
                     : std::string();
}

std::vector<int16_t> BareOpus::decode(const std::string& packet) {
    std::vector<int16_t> frame(320, 0);
    if (opus_decode(decoder_, reinterpret_cast<const unsigned char*>(packet.data()),
                    static_cast<opus_int32>(packet.size()), frame.data(), 320, 0) != 320)
        ADD_FAILURE() << "bare libopus cannot decode a packet";
    return frame;
}

// A null packet tells libopus that one was lost, and it extrapolates from the frames decoded
// before. This advances the decoder's state too, so the call belongs at the lost frame's place in
// the sequence.
std::vector<int16_t> BareOpus::conceal() {
    std::vector<int16_t> frame(320, 0);
    if (opus_decode(decoder_, nullptr, 0, frame.data(), 320, 0) != 320)
        ADD_FAILURE() << "bare libopus cannot conceal";
    return frame;
}

HeldCallPort::HeldCallPort() {
    socket_ = boundLoopbackSocket("0.0.0.0", true, &port_);
}

HeldCallPort::~HeldCallPort() {
    ::close(socket_);
}

LoopbackUdp::LoopbackUdp() {
    socket_ = boundLoopbackSocket("127.0.0.1", false, &port_);
}

LoopbackUdp::~LoopbackUdp() {
    ::close(socket_);
}

void LoopbackUdp::sendTo(int port, const std::string& datagram) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(datagram.size()))
        ADD_FAILURE() << "a test datagram could not be sent";
}

// Timeout, error and an empty datagram all give an empty string. The wait is cut to whole
// milliseconds: 0.05 waits up to 50 ms, while 0.0005 becomes 0 and only looks at what has already
// arrived.
std::string LoopbackUdp::receive(double seconds) const {
    pollfd watched{socket_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(seconds * 1000)) <= 0) return {};
    char datagram[2048];
    const ssize_t length = ::recv(socket_, datagram, sizeof datagram, 0);
    return length > 0 ? std::string(datagram, static_cast<size_t>(length)) : std::string();
}

int startCallMedia(kits::VoiceEngine& engine, int localPort, int relayPort) {
    UMCS_EngineConfig config{};
    config.traceFilter = 4;
    // A braced list is evaluated from left to right, so the calls run in the order written. All of
    // them run even when one fails, and the first non-zero result is returned.
    const int results[] = {
        engine.init(&config),
        engine.createLocal(1),
        engine.setLocalCodec(7),
        engine.setLoudspeakerStatus(0),
        engine.transportStart("127.0.0.1", localPort, "127.0.0.1", relayPort, nullptr, nullptr),
        engine.createRemote(1),
        engine.startRecvRemote(1),
        engine.startSendLocal(1),
    };
    for (int result : results)
        if (result != 0) return result;
    return 0;
}

std::vector<std::vector<int16_t>> playedFrames(const kits::VoiceEngine& engine) {
    std::vector<std::vector<int16_t>> frames;
    for (const auto& frame : engine.speaker()->frames()) frames.push_back(frame.samples);
    return frames;
}

// With a lead of 2 and a total of 50, two silent frames come before the clip's first 48, or fewer
// if the clip is shorter. The lead must not exceed the total, as the unsigned difference would
// wrap. The codec is new here because its state must begin where a new call's does.
std::vector<std::vector<int16_t>> expectedPlayout(const std::string& clip, size_t lead, size_t total) {
    std::vector<std::vector<int16_t>> played(lead, std::vector<int16_t>(320, 0));
    BareOpus opus;
    for (const auto& frame : voiceFrames(voiceFixture(clip), total - lead))
        played.push_back(opus.decode(opus.encode(frame)));
    return played;
}

void SpeechCall::start(kits::VoicePacing pacing, int relayOfA, int relayOfB) {
    // Pacing and microphones are set before startCallMedia, whose last step starts the sending.
    for (auto* engine : {&a, &b}) EXPECT_TRUE(engine->usePacing(pacing));
    EXPECT_TRUE(a.useMicrophone(device::CallMicrophone::fromFile(voiceFixturePath("seeker-voice.wav"))));
    EXPECT_TRUE(b.useMicrophone(device::CallMicrophone::fromFile(voiceFixturePath("company-voice.wav"))));
    EXPECT_EQ(startCallMedia(a, portA.port(), relayOfA), 0);
    EXPECT_EQ(startCallMedia(b, portB.port(), relayOfB), 0);
}

void SpeechCall::stepBoth(size_t ticks) {
    for (size_t i = 0; i < ticks; ++i) {
        // A goes first in each tick and B only after A's datagram is accounted for, which fixes
        // how many frames each side holds when it plays. Without the wait, the exact playout would
        // depend on thread timing.
        for (const auto& turn : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            kits::VoiceEngine* from = turn.first;
            kits::VoiceEngine* to = turn.second;
            if (!from->step() || !waitFor([&] {
                    // The counters are running totals. Dropped datagrams count as well, so one
                    // that the receiver discards ends the wait instead of running it into the time
                    // limit.
                    return to->counters().received + to->counters().dropped >= from->counters().sent;
                })) {
                ADD_FAILURE() << "tick " << i << " did not carry";
                return;
            }
        }
    }
}

void SpeechCall::expectSteppedPlayout(size_t ticks) const {
    // B steps after A within a tick, so it holds one more of A's frames when it plays.
    EXPECT_EQ(playedFrames(b), expectedPlayout("seeker-voice.wav", 2, ticks));
    // For 50 ticks, A is expected to play three silent frames and then 47 of the clip. Ticks must
    // be at least 3 for expectedPlayout's subtraction.
    EXPECT_EQ(playedFrames(a), expectedPlayout("company-voice.wav", 3, ticks));
}

void SpeechCall::expectEachHearsTheOther() const {
    constexpr size_t kHeardFrames = 100;
    ASSERT_TRUE(waitFor([&] {
        // The 40 extra frames leave room for delay. With 140 frames, or 44800 samples, heard, the
        // last half-second piece, which starts at sample 24000, still fits whole at shifts up to
        // 12800 samples, 0.8 s.
        return a.speaker()->framesPlayed() >= kHeardFrames + 40 &&
               b.speaker()->framesPlayed() >= kHeardFrames + 40;
    }));
    const struct {
        const char* clip;
        const kits::VoiceEngine& listener;
    } directions[] = {{"seeker-voice.wav", b}, {"company-voice.wav", a}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.clip);
        std::vector<int16_t> said = voiceFixture(direction.clip);
        said.resize(kHeardFrames * 320);
        // Half-second pieces, each aligned within a second.
        const double correlation =
            segmentedCorrelation(said, direction.listener.speaker()->samples(), 50 * 320, 25 * 320);
        EXPECT_GE(correlation, 0.85) << direction.listener.counters().concealed << " frames concealed, "
                                     << direction.listener.counters().dropped << " datagrams dropped";
    }
}

void SpeechCall::expectMuteSilences(kits::VoiceEngine& muted, const kits::VoiceEngine& listener) const {
    ASSERT_EQ(muted.setMute(1), 0);
    const size_t sentAtMute = muted.counters().sent;
    // What was in flight and buffered (more when the machine stalled the playout thread) and a
    // few concealed frames play out; then silence, which lasts.
    const std::vector<int16_t> silence(320, 0);
    const auto endsInSilence = [&](size_t frames) {
        const auto played = playedFrames(listener);
        return played.size() >= frames &&
               std::all_of(played.end() - static_cast<std::ptrdiff_t>(frames), played.end(),
                           [&](const std::vector<int16_t>& frame) { return frame == silence; });
    };
    ASSERT_TRUE(waitFor([&] { return endsInSilence(15); }));
    // Counting starts at the 15 frames just found silent. If 200 have been played now, silentFrom
    // is 185, the wait lasts until 215, and the last 30 or more must then be silent.
    const size_t silentFrom = listener.speaker()->framesPlayed() - 15;
    ASSERT_TRUE(waitFor([&] { return listener.speaker()->framesPlayed() >= silentFrom + 30; }));
    EXPECT_TRUE(endsInSilence(listener.speaker()->framesPlayed() - silentFrom));
    // Silence at the listener could also come from sending zeros; the unchanged count shows that
    // the muted side sent no packets.
    EXPECT_EQ(muted.counters().sent, sentAtMute);
}

// Each segment gets its own shift, so a delay that changes during the call does not spoil the
// result. Products and energies are summed over all segments and normalised once, which gives loud
// speech more weight than pauses. The segment length must be above 0, as the loop advances by it.
double segmentedCorrelation(const std::vector<int16_t>& said, const std::vector<int16_t>& heard,
                            size_t maxLag, size_t segment) {
    double product = 0, saidEnergy = 0, heardEnergy = 0;
    for (size_t from = 0; from < said.size() && from < heard.size(); from += segment) {
        const std::vector<int16_t> part(
            said.begin() + static_cast<std::ptrdiff_t>(from),
            said.begin() + static_cast<std::ptrdiff_t>(std::min(said.size(), from + segment)));
        // The window starts at the segment's own position because speech is heard late, not early.
        // With segments of 8000 and a maxLag of 16000, the second compares said samples 8000 to
        // 15999 with heard samples 8000 to 31999.
        const std::vector<int16_t> window(
            heard.begin() + static_cast<std::ptrdiff_t>(from),
            heard.begin() + static_cast<std::ptrdiff_t>(std::min(heard.size(), from + part.size() + maxLag)));
        const size_t lag = bestAlignment(part, window, maxLag).lag;
        // Samples shifted past the window's end are left out of both energies, so a recording that
        // stops early does not lower the score.
        for (size_t i = 0; i < part.size() && i + lag < window.size(); ++i) {
            const double a = part[i], b = window[i + lag];
            product += a * b;
            saidEnergy += a * a;
            heardEnergy += b * b;
        }
    }
    return saidEnergy > 0 && heardEnergy > 0 ? product / std::sqrt(saidEnergy * heardEnergy) : 0;
}

// Linux lists one entry per thread under task and keeps at most 15 characters of a thread's name,
// so a longer prefix finds nothing.
size_t processThreads(const std::string& namePrefix) {
    size_t count = 0;
    for (const std::string& task : base::files::list("/proc/self/task")) {
        const auto name = base::files::read("/proc/self/task/" + task + "/comm");
        // A thread can end between the listing and this read; it then has no name and is not
        // counted.
        if (name && name->rfind(namePrefix, 0) == 0) ++count;
    }
    return count;
}

}  // namespace kqx::testing
