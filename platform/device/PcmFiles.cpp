/*
 * Reads WAVE and CAF files into clips of 16-bit samples, writes the headers of both formats, and
 * measures the level of samples. read() chooses a reader by the first four bytes; each reader
 * walks the chunks, needs the format before the data, and lets takeSamples copy the sound. The
 * header functions return only the bytes that precede the samples, and waveFile joins such a
 * header with the output of bytesOf. No state is kept between calls.
 */
#include "platform/device/PcmFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace device::pcm {
namespace {

// The level reported for silence, whose logarithm would be minus infinity.
constexpr double kMinimumDecibels = -160;

// The caller makes sure that four bytes are there. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
uint32_t little32(std::string_view data, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

uint16_t little16(std::string_view data, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[at]) |
                                 (static_cast<unsigned char>(data[at + 1]) << 8));
}

// Takes up to eight bytes, highest first, as CAF stores its numbers.
uint64_t big(std::string_view data, size_t at, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

// Writes the highest byte first: value 1 in two bytes becomes 00 01. The loop tests i before
// lowering it, so the unsigned index ends at 0 without wrapping round.
void appendBig(std::string& out, uint64_t value, size_t bytes) {
    for (size_t i = bytes; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::optional<Clip> fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

// The samples of bytes [start, start + declared), clipped to what the file holds.
void takeSamples(Clip& clip, std::string_view file, size_t start, uint64_t declared) {
    // The start must not lie past the file's end, or this subtraction would wrap to a huge size;
    // both readers check that first.
    const size_t available = file.size() - start;
    size_t bytes = available;
    if (declared < available) {
        bytes = static_cast<size_t>(declared);
    } else if (declared > available) {
        clip.cutShort = true;
    }
    const size_t frameBytes = 2 * static_cast<size_t>(clip.channels);
    // Drops an incomplete last frame, so that every channel has the same number of samples: 10
    // bytes of stereo, at 4 bytes a frame, keep 8. The readers refuse a clip without channels,
    // which would make this a division by zero.
    bytes -= bytes % frameBytes;
    clip.samples.resize(bytes / 2);
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<int16_t>(little16(file, start + 2 * i));
}

std::optional<Clip> readWave(std::string_view file, std::string* why) {
    if (file.size() < 12 || file.substr(8, 4) != "WAVE") return fail(why, "not a WAVE file");
    Clip clip;
    bool haveFormat = false;
    // A chunk of odd size is followed by a pad byte; the last one may lack it, and the walk
    // then ends past the file's end.
    for (size_t at = 12; at <= file.size() && file.size() - at >= 8;) {
        const std::string_view type = file.substr(at, 4);
        const uint32_t size = little32(file, at + 4);
        const size_t body = at + 8;
        if (type == "fmt ") {
            if (size < 16 || file.size() - body < 16) return fail(why, "format chunk cut short");
            if (little16(file, body) != 1) return fail(why, "not linear PCM");
            clip.channels = little16(file, body + 2);
            clip.sampleRate = little32(file, body + 4);
            if (little16(file, body + 14) != 16) return fail(why, "not 16-bit samples");
            if (clip.channels < 1 || clip.sampleRate <= 0) return fail(why, "no channels or no sample rate");
            haveFormat = true;
        } else if (type == "data") {
            if (!haveFormat) return fail(why, "data before format");
            // The size goes in unchecked because takeSamples clips it to the file, so a truncated
            // recording still plays. Chunks after the data are not looked at.
            takeSamples(clip, file, body, size);
            return clip;
        }
        // Checked before the step, so that the position cannot jump far past the file. A body of 5
        // bytes then moves it on by 8 + 5 + 1 = 14.
        if (size > file.size() - body) break;
        at = body + size + (size & 1);
    }
    return fail(why, haveFormat ? "no data chunk" : "no format chunk");
}

std::optional<Clip> readCaf(std::string_view file, std::string* why) {
    Clip clip;
    bool haveFormat = false;
    // read() has made sure of the 8 bytes of file header, and the size check at the loop's end
    // keeps the position within the file, so the subtraction does not wrap. Unlike WAVE chunks,
    // these have no pad byte.
    for (size_t at = 8; file.size() - at >= 12;) {
        const std::string_view type = file.substr(at, 4);
        const uint64_t size = big(file, at + 4, 8);
        const size_t body = at + 12;
        if (type == "desc") {
            if (size < 32 || file.size() - body < 32) return fail(why, "description chunk cut short");
            // The rate is stored as the bits of a big-endian double, not as an integer.
            clip.sampleRate = std::bit_cast<double>(big(file, body, 8));
            const bool littleEndian = (big(file, body + 12, 4) & 2) != 0;
            clip.channels = static_cast<int>(big(file, body + 24, 4));
            if (file.substr(body + 8, 4) != "lpcm" || !littleEndian || big(file, body + 28, 4) != 16)
                return fail(why, "not 16-bit little-endian linear PCM");
            // Written as a negated comparison so that a NaN rate is refused too. A channel count
            // too large for int has turned negative and fails here as well.
            if (clip.channels < 1 || !(clip.sampleRate > 0))
                return fail(why, "no channels or no sample rate");
            haveFormat = true;
        } else if (type == "data") {
            if (!haveFormat) return fail(why, "data before description");
            if (file.size() - body < 4) return fail(why, "data chunk cut short");
            // The chunk's size includes a 4-byte edit count that precedes the samples. An unknown
            // size means that the sound runs to the end of the file; a size below 4 leaves no
            // samples.
            const uint64_t pcmBytes = size == kCafUnknownSize ? file.size() - body - 4
                                      : size < 4              ? 0
                                                              : size - 4;
            takeSamples(clip, file, body + 4, pcmBytes);
            return clip;
        }
        if (size > file.size() - body) break;
        at = body + static_cast<size_t>(size);
    }
    return fail(why, haveFormat ? "no data chunk" : "no description chunk");
}

}  // namespace

std::optional<Clip> read(std::string_view file, std::string* why) {
    if (file.size() >= 4 && file.substr(0, 4) == "RIFF") return readWave(file, why);
    if (file.size() >= 8 && file.substr(0, 4) == "caff") return readCaf(file, why);
    return fail(why, "neither a WAVE nor a CAF file");
}

// Without a byte count the data size is marked unknown, which readCaf accepts. The header is
// equally long either way, so one with the final count can replace it without moving the samples.
std::string cafHeader(double sampleRate, int channels, std::optional<uint64_t> dataBytes) {
    std::string out = "caff";
    appendBig(out, 1, 2);  // version
    appendBig(out, 0, 2);  // flags
    out += "desc";
    appendBig(out, 32, 8);
    appendBig(out, std::bit_cast<uint64_t>(sampleRate), 8);
    out += "lpcm";
    appendBig(out, 2, 4);                                    // little-endian integers
    appendBig(out, 2 * static_cast<uint64_t>(channels), 4);  // bytes per packet
    appendBig(out, 1, 4);                                    // frames per packet
    appendBig(out, static_cast<uint64_t>(channels), 4);
    appendBig(out, 16, 4);  // bits per channel
    // "free" pads the header so that the samples start at a block boundary.
    const size_t freeBytes = kCafDataStart - out.size() - 12 - 12 - 4;
    // By now 52 bytes are written: 8 of file header and 44 of description chunk. The two chunk
    // headers to come and the edit count take 28 more, so the padding is kCafDataStart less 80.
    out += "free";
    appendBig(out, freeBytes, 8);
    out.append(freeBytes, '\0');
    out += "data";
    // The 4 added bytes are the edit count, which readCaf subtracts again.
    appendBig(out, dataBytes ? *dataBytes + 4 : kCafUnknownSize, 8);
    appendBig(out, 0, 4);  // edit count
    return out;
}

std::string waveHeader(uint64_t dataBytes, double sampleRate, int channels) {
    auto appendLittle = [](std::string& out, uint32_t value, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // A RIFF chunk counts 32 bits: a longer recording says so as far as it can.
    const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
    const auto rate = static_cast<uint32_t>(sampleRate);
    const auto frameBytes = static_cast<uint32_t>(2 * channels);
    std::string out = "RIFF";
    // The 36 counts what follows this field before the samples: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header. The cap on the data size keeps this sum within 32
    // bits.
    appendLittle(out, 36 + data, 4);
    out += "WAVEfmt ";
    appendLittle(out, 16, 4);
    appendLittle(out, 1, 2);
    appendLittle(out, static_cast<uint32_t>(channels), 2);
    appendLittle(out, rate, 4);
    // Bytes per second: 44100 Hz in stereo has 4-byte frames and gives 176400.
    appendLittle(out, rate * frameBytes, 4);
    appendLittle(out, frameBytes, 2);
    appendLittle(out, 16, 2);
    out += "data";
    appendLittle(out, data, 4);
    return out;
}

std::string waveFile(const std::vector<int16_t>& samples, double sampleRate, int channels) {
    return waveHeader(samples.size() * 2, sampleRate, channels) + bytesOf(samples.data(), samples.size());
}

// Splits each sample by value, low byte first, so the result does not depend on the machine's byte
// order. A sample of -2 is 0xFFFE and becomes FE FF.
std::string bytesOf(const int16_t* samples, size_t count) {
    std::string out(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint16_t>(samples[i]);
        out[2 * i] = static_cast<char>(value & 0xFF);
        out[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return out;
}

double averagePowerDecibels(const int16_t* samples, size_t count) {
    if (count == 0) return kMinimumDecibels;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / static_cast<double>(count));
    if (rms <= 0) return kMinimumDecibels;
    // The factor of root two puts a full-scale sine at 0 dB, since its RMS is its peak divided by
    // that root; a sine of half the peak gives about -6. A square wave at full scale would reach
    // about +3 and is clamped to 0.
    const double decibels = 20 * std::log10(rms * std::sqrt(2.0) / 32767.0);
    return std::clamp(decibels, kMinimumDecibels, 0.0);
}

}  // namespace device::pcm
