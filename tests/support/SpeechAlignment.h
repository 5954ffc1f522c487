#pragma once

// How well, and how late, a listener heard what a speaker said: the measures the voice tests
// and the voice benchmarks share. Free of gtest, so that a benchmark links it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/device/CallMicrophone.h"

namespace kqx::testing {

// The largest normalised cross-correlation of heard against said over shifts of 0 to maxLag
// samples (heard late against said), and the shift that gave it: found on both signals
// summed in blocks of 8 samples, then refined sample by sample around that.
struct Alignment {
    double correlation = 0;
    size_t lag = 0;
};
Alignment bestAlignment(const std::vector<int16_t>& said, const std::vector<int16_t>& heard, size_t maxLag);

// The products of part against heard at the shift in [low, high] where their normalised
// correlation is largest.
struct FineMatch {
    double product = 0, partEnergy = 0, heardEnergy = 0;
};
FineMatch bestFineMatch(const int16_t* part, size_t length, const std::vector<int16_t>& heard, size_t low,
                        size_t high);

// What one party heard of the other: the frames its speaker played, on the monotonic clock
// every party of the machine shares.
struct HeardSpeech {
    std::vector<device::CallAudioFrame> frames;
};

// How well a listener heard a speaker: the said clip and what was played, both laid on the
// speaker's timeline (samples since its microphone's first frame, at microphoneStart), from
// when the listener began to play. Segment by segment the best shift gives the correlation
// and, as the shift is the time from saying to playing, the mouth-to-ear latency: its median
// in seconds, 0 when no segment aligned.
struct SpeechQuality {
    double correlation = 0;
    double medianLatency = 0;
};
SpeechQuality speechQuality(const std::vector<int16_t>& said, double microphoneStart, HeardSpeech heard);

}  // namespace kqx::testing
