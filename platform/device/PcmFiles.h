#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device::pcm {

// The PCM of a sound file: 16-bit little-endian samples, interleaved by channel.
struct Clip {
    double sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // every sample the file holds, channels interleaved
    // The file's data chunk promised more samples than it holds (a file cut short).
    bool cutShort = false;

    // Sample frames (one sample of each channel).
    [[nodiscard]] size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    [[nodiscard]] double duration() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0;
    }
};

// Reads a RIFF WAVE or a CAF file of 16-bit linear PCM. A CAF data chunk of unknown size
// (-1, a recording not yet stopped) reaches to the end of the file. nullopt, with the
// reason in *why, for anything else: another format, a header cut short, no data chunk.
[[nodiscard]] std::optional<Clip> read(std::string_view file, std::string* why = nullptr);

// The CAF layout of a recording: "caff" header, "desc", "free" and "data" chunks; the PCM
// starts at kCafDataStart, after the data chunk's header and its 4-byte edit count.
inline constexpr size_t kCafDataStart = 4096;
inline constexpr uint64_t kCafUnknownSize = ~uint64_t{0};
// The file's first kCafDataStart bytes; dataBytes is the PCM's size, or unknown.
[[nodiscard]] std::string cafHeader(double sampleRate, int channels, std::optional<uint64_t> dataBytes);
// Where the data chunk's 8-byte size sits in such a header.
inline constexpr size_t kCafDataSizeOffset = kCafDataStart - 12;

// The 44 bytes a RIFF WAVE file of 16-bit PCM begins with, for dataBytes of samples after it.
inline constexpr size_t kWaveHeaderBytes = 44;
[[nodiscard]] std::string waveHeader(uint64_t dataBytes, double sampleRate, int channels = 1);
// A RIFF WAVE file of the samples (16-bit PCM, channels interleaved).
[[nodiscard]] std::string waveFile(const std::vector<int16_t>& samples, double sampleRate, int channels = 1);

// Little-endian bytes of samples.
[[nodiscard]] std::string bytesOf(const int16_t* samples, size_t count);

// Average power of the samples in decibels relative to full scale, where a full-scale sine
// reads 0: from -160 (silence) to 0.
[[nodiscard]] double averagePowerDecibels(const int16_t* samples, size_t count);

}  // namespace device::pcm
