#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kits/VoiceEngine.h"
#include "tests/support/SpeechAlignment.h"

struct OpusEncoder;
struct OpusDecoder;

namespace kqx::testing {

// A speech clip of the demo data (sandbox/data/audio), 16-kHz mono.
std::string voiceFixturePath(const std::string& name);
std::vector<int16_t> voiceFixture(const std::string& name);
// Its 20-ms frames, the last one padded with silence; at most `limit` of them.
std::vector<std::vector<int16_t>> voiceFrames(const std::vector<int16_t>& samples, size_t limit = SIZE_MAX);

// Bare libopus with the call codec's settings (16 kHz mono, VoIP application, voice signal,
// 32,000 bit/s): what the engine's packets and playout are checked against.
class BareOpus {
  public:
    BareOpus();
    ~BareOpus();
    BareOpus(const BareOpus&) = delete;
    BareOpus& operator=(const BareOpus&) = delete;
    std::string encode(const std::vector<int16_t>& frame);
    std::vector<int16_t> decode(const std::string& packet);
    // The decoder's stand-in for a lost packet.
    std::vector<int16_t> conceal();

  private:
    OpusEncoder* encoder_ = nullptr;
    OpusDecoder* decoder_ = nullptr;
};

// A UDP port on loopback held the way a call's signalling socket holds it: bound, with
// address reuse, to the wildcard address, while the engine binds 127.0.0.1 and the same port.
class HeldCallPort {
  public:
    HeldCallPort();
    ~HeldCallPort();
    HeldCallPort(const HeldCallPort&) = delete;
    HeldCallPort& operator=(const HeldCallPort&) = delete;
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] int socket() const { return socket_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

// A UDP socket on 127.0.0.1 that tests send from and read with: a fake relay or a stranger.
class LoopbackUdp {
  public:
    LoopbackUdp();
    ~LoopbackUdp();
    LoopbackUdp(const LoopbackUdp&) = delete;
    LoopbackUdp& operator=(const LoopbackUdp&) = delete;
    [[nodiscard]] int port() const { return port_; }
    void sendTo(int port, const std::string& datagram) const;
    // The next datagram, waiting at most `seconds`; empty when none came.
    std::string receive(double seconds) const;

  private:
    int socket_ = -1;
    int port_ = 0;
};

// The bridge's set-up of a call's media on an engine: initialise, local channel with codec
// entry 7, loudspeaker off, transport from 127.0.0.1:localPort to the relay, remote channel,
// receive, send. Returns the first failing call's result, or 0.
int startCallMedia(kits::VoiceEngine& engine, int localPort, int relayPort);

// The normalised cross-correlation of heard against said with each segment of said aligned on
// its own (shifts of 0 to maxLag samples): a real-time call's playout may slip by whole frames
// when the machine stalls a thread for longer than the jitter buffer holds.
double segmentedCorrelation(const std::vector<int16_t>& said, const std::vector<int16_t>& heard,
                            size_t maxLag, size_t segment);

// Every frame a party's speaker played.
std::vector<std::vector<int16_t>> playedFrames(const kits::VoiceEngine& engine);
// What a party plays of a clip the other said, stepped: `lead` silent frames while its jitter
// buffer fills, then bare libopus's decoding of bare libopus's encoding of the clip's frames,
// `total` frames in all.
std::vector<std::vector<int16_t>> expectedPlayout(const std::string& clip, size_t lead, size_t total);

// A call between two engines in this process: the seeker (a) says "seeker-voice.wav", the
// company (b) "company-voice.wav", each from a call port held here.
class SpeechCall {
  public:
    // Starts both engines' media, so paced, towards the given relays (each other's ports, or a
    // relay's).
    void start(kits::VoicePacing pacing, int relayOfA, int relayOfB);
    // One tick on each side in turn, each waiting until the other side holds all it was sent.
    void stepBoth(size_t ticks);
    // Stepped `ticks` times from the start: each side played libopus's coding of the other's
    // clip, sample for sample.
    void expectSteppedPlayout(size_t ticks) const;
    // Real time: once two seconds of each clip played, what each heard correlates with what the
    // other said at least 0.85, once aligned.
    void expectEachHearsTheOther() const;
    // Real time: once `muted` mutes, it sends nothing more, and `listener` plays only silence
    // after its buffer and a few concealed frames.
    void expectMuteSilences(kits::VoiceEngine& muted, const kits::VoiceEngine& listener) const;

    HeldCallPort portA, portB;
    kits::VoiceEngine a, b;
};

// Threads of this process now whose names begin with the prefix.
size_t processThreads(const std::string& namePrefix);

}  // namespace kqx::testing
