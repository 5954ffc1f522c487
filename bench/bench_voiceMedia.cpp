// A call's media path against its codec: 3,000 frames (60 s) of the seeker's speech clip, over
// again, from engine A's microphone through A's coding and sending, loopback UDP, and engine
// B's receiving, jitter buffer, decoding and playout (each engine the other's relay), both
// stepped; against bare libopus encoding and decoding the same frames with the
// same settings. Process CPU time, all threads: the engine may cost at most 1.3 times the
// bare codec.
//
// And the same path in real time, as a call runs: from A's saying the clip to B's playing it,
// the mouth-to-ear latency, whose median may be at most 150 ms. It is the machine's clock, so
// other work on the machine lengthens it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <opus/opus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/base/Files.h"
#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "platform/kits/VoiceEngine.h"
#include "tests/support/SpeechAlignment.h"

namespace {

constexpr size_t kVoiceBenchFrames = 3000;
// Frames A sends before B plays them: fewer than the jitter buffer's capacity.
constexpr size_t kVoiceBenchBurst = 10;

// The seeker's clip once; empty when it cannot be read.
const std::vector<int16_t>& clip() {
    static const std::vector<int16_t> samples = [] {
        const auto bytes = base::files::read(KQX_VOICE_FIXTURE);
        const auto read = bytes ? device::pcm::read(*bytes) : std::nullopt;
        return read ? read->samples : std::vector<int16_t>();
    }();
    return samples;
}

const std::vector<int16_t>& speech() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> out;
        while (!clip().empty() && out.size() < kVoiceBenchFrames * 320)
            out.insert(out.end(), clip().begin(), clip().end());
        out.resize(kVoiceBenchFrames * 320);
        return out;
    }();
    return samples;
}

const std::string& speechFile() {
    static const std::string path = [] {
        char folder[] = "/tmp/bench_voiceMedia-XXXXXX";
        const std::string file = std::string(mkdtemp(folder)) + "/speech.wav";
        if (!base::files::writeAtomically(file, device::pcm::waveFile(speech(), 16000))) return std::string();
        return file;
    }();
    return path;
}

// A call port held as the signalling socket holds it (wildcard address, address reuse).
struct BenchCallPort {
    BenchCallPort() {
        socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t length = sizeof address;
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~BenchCallPort() { ::close(socket); }
    int socket = -1;
    int port = 0;
};

// A sends its microphone to B, which plays it, each from its call port to the other's: the
// media set-up of both measures, in the engines' pacing. Whether every call succeeded.
bool startOneWay(kits::VoiceEngine& a, const BenchCallPort& portA, kits::VoiceEngine& b,
                 const BenchCallPort& portB) {
    UMCS_EngineConfig config{};
    const int results[] = {
        a.init(&config),
        a.createLocal(1),
        a.setLocalCodec(7),
        a.transportStart("127.0.0.1", portA.port, "127.0.0.1", portB.port, nullptr, nullptr),
        a.startSendLocal(1),
        b.init(&config),
        b.transportStart("127.0.0.1", portB.port, "127.0.0.1", portA.port, nullptr, nullptr),
        b.createRemote(1),
        b.startRecvRemote(1),
    };
    return std::all_of(std::begin(results), std::end(results), [](int result) { return result == 0; });
}

void BM_EngineToEngine(benchmark::State& state) {
    if (speechFile().empty()) return state.SkipWithError("the speech clip cannot be read");
    for (auto _ : state) {
        state.PauseTiming();
        BenchCallPort portA, portB;
        bool lost = false;
        {
            kits::VoiceEngine a, b;
            a.usePacing(kits::VoicePacing::Stepped);
            b.usePacing(kits::VoicePacing::Stepped);
            a.useMicrophone(device::CallMicrophone::fromFile(speechFile()));
            if (!startOneWay(a, portA, b, portB)) {
                state.ResumeTiming();
                state.SkipWithError("the engines did not start");
                break;
            }
            state.ResumeTiming();
            // A steps a few frames ahead, B plays them once they arrived, as on a network
            // without loss; waiting off the processor keeps the wait out of the measurement.
            for (size_t frame = 0; frame < kVoiceBenchFrames; frame += kVoiceBenchBurst) {
                for (size_t i = 0; i < kVoiceBenchBurst; ++i) a.step();
                while (b.counters().received + b.counters().dropped < a.counters().sent) ::usleep(20);
                for (size_t i = 0; i < kVoiceBenchBurst; ++i) b.step();
            }
            state.PauseTiming();
            lost = b.counters().received != kVoiceBenchFrames || b.counters().concealed > 0;
        }
        state.ResumeTiming();
        if (lost) {
            state.SkipWithError("frames were lost on the way");
            break;
        }
    }
}
BENCHMARK(BM_EngineToEngine)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_BareOpus(benchmark::State& state) {
    const std::vector<int16_t>& samples = speech();
    for (auto _ : state) {
        int error = 0;
        OpusEncoder* encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
        opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
        OpusDecoder* decoder = opus_decoder_create(16000, 1, &error);
        unsigned char packet[1275];
        int16_t decoded[320];
        for (size_t frame = 0; frame < kVoiceBenchFrames; ++frame) {
            const int bytes = opus_encode(encoder, samples.data() + frame * 320, 320, packet, sizeof packet);
            if (opus_decode(decoder, packet, bytes, decoded, 320, 0) != 320)
                state.SkipWithError("decoding failed");
            benchmark::DoNotOptimize(decoded);
        }
        opus_encoder_destroy(encoder);
        opus_decoder_destroy(decoder);
    }
}
BENCHMARK(BM_BareOpus)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Why the latency was not measured, when it was run and could not be.
const char* gLatencySkipped = nullptr;

// A says the clip once from its file microphone, B plays it, both in real time; once B played
// as many frames as the clip has and a second more, what B played against what A said gives
// the median latency. The engines' threads run on their own, so the figure is wall time,
// reported as each repetition's time.
void BM_CallLatency(benchmark::State& state) {
    if (clip().empty()) {
        gLatencySkipped = "the speech clip cannot be read";
        return state.SkipWithError(gLatencySkipped);
    }
    const size_t heardFrames = clip().size() / device::kCallFrameSamples + 50;
    for (auto _ : state) {
        BenchCallPort portA, portB;
        kits::VoiceEngine a, b;
        if (!a.useMicrophone(device::CallMicrophone::fromFile(KQX_VOICE_FIXTURE)) ||
            !startOneWay(a, portA, b, portB)) {
            gLatencySkipped = "the engines did not start";
            state.SkipWithError(gLatencySkipped);
            break;
        }
        // B plays a frame every 20 ms however loaded the machine is; the limit only ends a
        // playout that stopped.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (b.counters().played < heardFrames && std::chrono::steady_clock::now() < limit) ::usleep(10000);
        const auto quality =
            kqx::testing::speechQuality(clip(), a.microphoneStartTime(), {b.speaker()->frames()});
        if (quality.medianLatency <= 0) {
            gLatencySkipped = "the speech played did not align with the speech said";
            state.SkipWithError(gLatencySkipped);
            break;
        }
        state.SetIterationTime(quality.medianLatency);
    }
}
BENCHMARK(BM_CallLatency)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engine = reporter.seconds("BM_EngineToEngine"), bare = reporter.seconds("BM_BareOpus");
    if (engine > 0 && bare > 0) {
        std::printf(
            "per frame: engine to engine %.0f us, bare libopus %.0f us; engine / bare = %.2f (goal: at most "
            "1.30)\n",
            engine * 1000 / kVoiceBenchFrames, bare * 1000 / kVoiceBenchFrames, engine / bare);
        kqx::bench::PrintRatioLine("voice frame engine / bare libopus", engine / bare, "<=", 1.30);
    }
    // In the benchmark's unit, milliseconds.
    const double latency = reporter.realSeconds("BM_CallLatency");
    if (latency > 0) {
        std::printf("call mouth-to-ear latency: median %.0f ms (goal: at most 150)\n", latency);
        kqx::bench::PrintRatioLine("call mouth-to-ear latency median (ms)", latency, "<=", 150);
    } else if (gLatencySkipped) {
        kqx::bench::PrintSkippedRatio("call mouth-to-ear latency median (ms)", gLatencySkipped);
    }
    benchmark::Shutdown();
    return 0;
}
