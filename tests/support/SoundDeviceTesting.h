#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

// What the tests of the system audio backend share: they run SDL's disk driver in a child
// process (runTestInChild), whose output file holds the device's samples raw.
namespace kqx::testing {

// A 2.0-s voice message at 8 kHz: a tone over an offset, so that its first sample is not 0
// and it can be found in the device's output among the silence around it.
inline std::vector<int16_t> soundDeviceVoiceMessage() {
    std::vector<int16_t> samples(16000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(3000 + std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / 8000.0)));
    return samples;
}

// Little-endian 16-bit samples of a raw file.
inline std::vector<int16_t> rawDeviceSamples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

// The clip said at 1/factor of the output's rate is in the output: from some place on, every
// factor-th sample is the clip's, within 1. The place is where the clip's first 400 samples
// (which must not all be silent) match.
inline void expectClipInDeviceOutput(const std::vector<int16_t>& output, const std::vector<int16_t>& said,
                                     size_t factor) {
    constexpr size_t kPrefix = 400;
    ASSERT_GE(said.size(), kPrefix);
    ASSERT_TRUE(std::any_of(said.begin(), said.begin() + kPrefix, [](int16_t v) { return std::abs(v) > 100; }));
    const size_t span = (said.size() - 1) * factor + 1;
    ASSERT_GE(output.size(), span) << "the output is shorter than the clip";
    size_t at = 0;
    bool found = false;
    for (; at + span <= output.size() && !found; ++at) {
        size_t i = 0;
        while (i < kPrefix && std::abs(output[at + i * factor] - said[i]) <= 1) ++i;
        found = i == kPrefix;
    }
    ASSERT_TRUE(found) << "the clip's beginning is nowhere in the output";
    --at;
    for (size_t i = 0; i < said.size(); ++i) ASSERT_NEAR(output[at + i * factor], said[i], 1) << i;
}

// The environment of a child whose SDL audio goes through the disk driver: it plays into
// folder/out.raw and records from `input`.
inline std::vector<std::string> diskAudioEnvironment(const std::string& folder, const std::string& input) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + folder + "/out.raw",
            "SDL_DISKAUDIOFILEIN=" + input};
}

// The strength of one frequency in the samples (Goertzel), per sample.
inline double toneStrength(const std::vector<int16_t>& samples, double hz, double rate) {
    const double k = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return samples.empty() ? 0 : std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(samples.size());
}

// Raw 16-bit samples of a tone (an input file for SDL's disk driver).
inline std::string rawTone(double hz, double rate, double seconds, double amplitude = 10000) {
    std::string bytes;
    for (size_t i = 0; i < static_cast<size_t>(rate * seconds); ++i) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
        bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) & 0xFF));
        bytes.push_back(static_cast<char>(static_cast<uint16_t>(v) >> 8));
    }
    return bytes;
}

}  // namespace kqx::testing
