#include "tests/support/SpeechAlignment.h"

#include <algorithm>
#include <cmath>

namespace kqx::testing {
namespace {

template <class Sample>
double correlationAt(const std::vector<Sample>& said, const std::vector<Sample>& heard, size_t lag) {
    if (lag >= heard.size()) return 0;
    const size_t count = std::min(said.size(), heard.size() - lag);
    double product = 0, saidEnergy = 0, heardEnergy = 0;
    for (size_t i = 0; i < count; ++i) {
        const double a = said[i], b = heard[i + lag];
        product += a * b;
        saidEnergy += a * a;
        heardEnergy += b * b;
    }
    return saidEnergy > 0 && heardEnergy > 0 ? product / std::sqrt(saidEnergy * heardEnergy) : 0;
}

constexpr size_t kAlignmentBlock = 8;

std::vector<double> blockSums(const std::vector<int16_t>& samples) {
    std::vector<double> sums(samples.size() / kAlignmentBlock, 0);
    for (size_t i = 0; i < sums.size() * kAlignmentBlock; ++i) sums[i / kAlignmentBlock] += samples[i];
    return sums;
}

}  // namespace

Alignment bestAlignment(const std::vector<int16_t>& said, const std::vector<int16_t>& heard, size_t maxLag) {
    const std::vector<double> saidBlocks = blockSums(said), heardBlocks = blockSums(heard);
    size_t coarse = 0;
    double coarseBest = -1;
    for (size_t lag = 0; lag <= maxLag / kAlignmentBlock; ++lag) {
        const double correlation = correlationAt(saidBlocks, heardBlocks, lag);
        if (correlation > coarseBest) coarseBest = correlation, coarse = lag;
    }
    Alignment best;
    const size_t centre = coarse * kAlignmentBlock;
    for (size_t lag = centre > 2 * kAlignmentBlock ? centre - 2 * kAlignmentBlock : 0;
         lag <= std::min(maxLag, centre + 2 * kAlignmentBlock); ++lag) {
        const double correlation = correlationAt(said, heard, lag);
        if (correlation > best.correlation) best = {correlation, lag};
    }
    return best;
}

FineMatch bestFineMatch(const int16_t* part, size_t length, const std::vector<int16_t>& heard, size_t low,
                        size_t high) {
    FineMatch best;
    double bestCorrelation = -2;
    for (size_t lag = low; lag <= high && lag + length <= heard.size(); ++lag) {
        FineMatch match;
        for (size_t i = 0; i < length; ++i) {
            const double a = part[i], b = heard[lag + i];
            match.product += a * b;
            match.partEnergy += a * a;
            match.heardEnergy += b * b;
        }
        const double correlation = match.partEnergy > 0 && match.heardEnergy > 0
                                       ? match.product / std::sqrt(match.partEnergy * match.heardEnergy)
                                       : -1;
        if (correlation > bestCorrelation) bestCorrelation = correlation, best = match;
    }
    return best;
}

SpeechQuality speechQuality(const std::vector<int16_t>& said, double microphoneStart, HeardSpeech heard) {
    constexpr double kRate = device::kCallSampleRate;
    // Half-second segments find the time from saying to playing steadily; within one, the
    // playout may slip by a frame or two (a concealed frame, a thread the machine stalled), so
    // the correlation takes each tenth of a second at its own shift within two frames of its
    // segment's.
    constexpr size_t kSegment = 8000;
    constexpr size_t kPiece = 1600;
    constexpr size_t kSlip = 2 * device::kCallFrameSamples;
    // A caller plays from its own set-up on, before the other side says anything.
    std::erase_if(heard.frames,
                  [&](const device::CallAudioFrame& frame) { return frame.time < microphoneStart; });
    // Until the relay forwards, the listener plays silence of its own: what it hears begins with
    // the first frame that carries sound.
    const auto firstSound = std::find_if(heard.frames.begin(), heard.frames.end(), [](const auto& frame) {
        return std::any_of(frame.samples.begin(), frame.samples.end(),
                           [](int16_t v) { return std::abs(v) > 300; });
    });
    heard.frames.erase(heard.frames.begin(), firstSound);
    constexpr size_t kMaxLag = 8000;
    if (heard.frames.empty() || microphoneStart <= 0) return {};
    // The speaker plays its frames back to back; the first one lies where the listener began
    // to play on the speaker's timeline, and what was said before never reached it.
    const double firstAt = (heard.frames.front().time - microphoneStart) * kRate;
    if (firstAt < 0) return {};
    const auto start = static_cast<size_t>(firstAt);
    std::vector<int16_t> timeline(start, 0);
    for (const auto& frame : heard.frames)
        timeline.insert(timeline.end(), frame.samples.begin(), frame.samples.end());
    auto playedAt = [&](size_t position) {
        const size_t sample = position - start;
        const size_t frame = std::min(sample / device::kCallFrameSamples, heard.frames.size() - 1);
        return heard.frames[frame].time + double(sample % device::kCallFrameSamples) / kRate;
    };
    double product = 0, saidEnergy = 0, heardEnergy = 0;
    std::vector<double> latencies;
    // The first segment may begin before the first sound was said.
    for (size_t from = start + kSegment;
         from + kSegment <= said.size() && from + kSegment + kMaxLag <= timeline.size(); from += kSegment) {
        const std::vector<int16_t> part(said.begin() + static_cast<std::ptrdiff_t>(from),
                                        said.begin() + static_cast<std::ptrdiff_t>(from + kSegment));
        const std::vector<int16_t> window(
            timeline.begin() + static_cast<std::ptrdiff_t>(from),
            timeline.begin() + static_cast<std::ptrdiff_t>(from + kSegment + kMaxLag));
        double energy = 0;
        for (int16_t sample : part) energy += double(sample) * sample;
        if (energy / kSegment < 1e4) continue;  // a pause between words aligns on nothing
        const size_t lag = bestAlignment(part, window, kMaxLag).lag;
        const size_t middle = from + kSegment / 2;
        latencies.push_back(playedAt(middle + lag) - (microphoneStart + double(middle) / kRate));
        for (size_t piece = 0; piece + kPiece <= kSegment; piece += kPiece) {
            const size_t at = piece + lag;
            const auto match =
                bestFineMatch(part.data() + piece, kPiece, window, at > kSlip ? at - kSlip : 0, at + kSlip);
            product += match.product;
            saidEnergy += match.partEnergy;
            heardEnergy += match.heardEnergy;
        }
    }
    SpeechQuality quality;
    if (saidEnergy > 0 && heardEnergy > 0)
        quality.correlation = product / std::sqrt(saidEnergy * heardEnergy);
    if (!latencies.empty()) {
        std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
        quality.medianLatency = latencies[latencies.size() / 2];
    }
    return quality;
}

}  // namespace kqx::testing
