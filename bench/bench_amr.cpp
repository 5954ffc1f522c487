// Voice clips through the AMR converter: 60 s of 16-bit mono PCM at 8 kHz encoded in mode 5
// (7.95 kbit/s) and the result decoded again, by VXAMRDataConverter and by opencore-amr's
// interface in a bare loop over the same frames. The converter's framing, headers and copies
// may cost at most 1.2 times the bare loop, each way. Prints the real-time factors (seconds of
// audio per second of processor time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "bench/RatioReporter.h"
#include "im/client/VXAMRDataConverter.h"
#include "im/client/VXLocalConfiguration.h"

namespace {

// The same minute of generated sound feeds all four benchmarks: pcm() builds it once for the
// encoders, and amr() encodes it once for the decoders. The decoders therefore do not depend on
// the encode benchmarks having run. Each converter benchmark also checks its output size, so a
// short result is not timed as a fast one. main pairs the medians by direction and prints a ratio
// for each.
constexpr int kSeconds = 60;
constexpr size_t kSamples = 8000 * kSeconds;
constexpr int kMode = 5;
// A frame is 20 ms of sound, 160 / 8000 s, so the clip is 480000 / 160 = 3000 whole frames with
// nothing left over.
constexpr size_t kFrameSamples = 160;
// 7950 bit/s over 20 ms is 159 bits, which fill 20 bytes; the header byte makes 21.
constexpr size_t kFrameBytes = 21;  // mode 5, header byte included

// A voice-like signal: two tones that swell and fade and a sweep, as 16-bit little-endian PCM.
const std::string& pcm() {
    static const std::string bytes = [] {
        std::string out;
        out.reserve(kSamples * 2);
        double phase = 0;
        for (size_t i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) / 8000.0;
            // Swells between 0.1 and 1.0, one and a half times a second, so the tones never vanish
            // entirely.
            const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 1.5 * t);
            // The sweep climbs from 200 Hz towards 800 Hz over ten seconds and then starts again;
            // at 5 s it is at 500 Hz. Summing the phase step by step keeps the wave continuous
            // while its frequency changes.
            phase += 2 * M_PI * (200 + 60 * std::fmod(t, 10.0)) / 8000.0;
            const double value =
                envelope * (3000 * std::sin(2 * M_PI * 310 * t) + 2000 * std::sin(2 * M_PI * 1240 * t)) +
                1500 * std::sin(phase);
            // The peak is at most 3000 + 2000 + 1500 = 6500, well inside 16 bits, so the cast
            // loses nothing.
            const auto sample = static_cast<int16_t>(std::lround(value));
            out.push_back(static_cast<char>(sample & 0xFF));
            out.push_back(static_cast<char>((static_cast<uint16_t>(sample) >> 8) & 0xFF));
        }
        return out;
    }();
    return bytes;
}

VXAMRDataConverter& converter() {
    return VXAMRDataConverter::sharedAMRDataConverter();
}

const std::string& amr() {
    static const std::string encoded = [] {
        // Set here as well as in the encode benchmark, because the bare decoder steps through the
        // result in frames of mode 5's size.
        VXLocalConfiguration::sharedInstance().setVoiceEncodeBitRate(kMode);
        return converter().encodeWAVEToAMR(pcm(), 1, 16).value_or("");
    }();
    return encoded;
}

void BM_ConverterEncode(benchmark::State& state) {
    VXLocalConfiguration::sharedInstance().setVoiceEncodeBitRate(kMode);
    const std::string& input = pcm();
    for (auto _ : state) {
        auto encoded = converter().encodeWAVEToAMR(input, 1, 16);
        // The expected size is the 6-byte file header plus 3000 frames of 21 bytes, 63006 in all.
        // Another mode or a dropped frame would change it.
        if (!encoded || encoded->size() != 6 + kSamples / kFrameSamples * kFrameBytes) state.SkipWithError("size");
        benchmark::DoNotOptimize(encoded);
    }
}
BENCHMARK(BM_ConverterEncode)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_BareEncode(benchmark::State& state) {
    const std::string& input = pcm();
    for (auto _ : state) {
        std::string out = "#!AMR\n";
        // The 0 turns off discontinuous transmission, so quiet stretches are coded as full speech
        // frames too.
        void* encoder = Encoder_Interface_init(0);
        std::vector<short> frame(kFrameSamples);
        // 32 bytes hold a frame of even the highest mode, 12.2 kbit/s: 31 bytes of speech bits and
        // the header.
        unsigned char buffer[32];
        for (size_t at = 0; at + kFrameSamples * 2 <= input.size(); at += kFrameSamples * 2) {
            for (size_t i = 0; i < kFrameSamples; ++i) {
                // Going through unsigned char keeps a low byte of 0x80 or more from spreading its
                // sign into the high byte: FE FF becomes 0xFFFE, which is -2.
                frame[i] = static_cast<short>(static_cast<unsigned char>(input[at + 2 * i]) |
                                              static_cast<unsigned char>(input[at + 2 * i + 1]) << 8);
            }
            const int written = Encoder_Interface_Encode(encoder, static_cast<Mode>(kMode), frame.data(), buffer, 0);
            out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
        }
        Encoder_Interface_exit(encoder);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareEncode)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_ConverterDecode(benchmark::State& state) {
    const std::string& input = amr();
    for (auto _ : state) {
        auto wave = converter().decodeAMRToWAVE(input);
        // The decoded clip has as many samples as went in, 960000 bytes after the WAVE header,
        // because the input was a whole number of frames.
        if (!wave || wave->size() != VXAMRDataConverter::kWaveHeaderSize + kSamples * 2) state.SkipWithError("size");
        benchmark::DoNotOptimize(wave);
    }
}
BENCHMARK(BM_ConverterDecode)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_BareDecode(benchmark::State& state) {
    const std::string& input = amr();
    for (auto _ : state) {
        std::string out;
        void* decoder = Decoder_Interface_init();
        short samples[kFrameSamples];
        // Starts behind the 6-byte file header. A fixed step is enough since all frames share one
        // mode; a reader of mixed modes would need each frame's header to find the next.
        for (size_t at = 6; at + kFrameBytes <= input.size(); at += kFrameBytes) {
            Decoder_Interface_Decode(decoder, reinterpret_cast<const unsigned char*>(input.data() + at), samples, 0);
            out.append(reinterpret_cast<const char*>(samples), sizeof samples);
        }
        Decoder_Interface_exit(decoder);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BareDecode)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* way;
        double converter;
        double bare;
    } ways[] = {  // milliseconds, the benchmarks' unit
       {"encode", reporter.seconds("BM_ConverterEncode"), reporter.seconds("BM_BareEncode")},
                {"decode", reporter.seconds("BM_ConverterDecode"), reporter.seconds("BM_BareDecode")}};
    for (const auto& way : ways) {
        // The directions are judged separately, so a filter that runs only the encoders still gets
        // its ratio.
        if (way.converter <= 0 || way.bare <= 0) continue;
        // The times are in milliseconds, hence the division by 1000: a median of 120 ms for the 60
        // s clip prints as 500x.
        std::printf("%s: converter %.0fx real time, bare opencore-amr %.0fx real time; converter / bare = %.2f "
                    "(goal: at most 1.20)\n",
                    way.way, kSeconds / (way.converter / 1000), kSeconds / (way.bare / 1000), way.converter / way.bare);
        // The joined name is a temporary that lives until the call returns, so its c_str() stays
        // valid while the line is printed.
        kqx::bench::PrintRatioLine((std::string("amr ") + way.way + ": converter / bare").c_str(),
                                   way.converter / way.bare, "<=", 1.20);
    }
    benchmark::Shutdown();
    return 0;
}
