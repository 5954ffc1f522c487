/*
 * Converts voice clips between AMR-NB and PCM with the opencore-amrnb codec. Decoding unwraps a
 * 3GP file when the AMR magic is missing, takes one frame size from the first frame's header and
 * walks the data twice: once to count frames against the limit, once to decode them. The WAVE
 * header goes in last, when the frame count is known. Encoding finds where the PCM starts, reduces
 * each source frame to 160 mono samples and appends the encoded frames after the magic.
 */
#include "im/client/VXAMRDataConverter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include "im/client/VXLocalConfiguration.h"

namespace {

constexpr std::string_view kAMRMagic = "#!AMR\n";
// Bits per second, indexed by frame type, so the order must stay.
constexpr std::array<unsigned, 8> kBitRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
// The largest frame, type 7: (12200 + 200) / 400 + 1 = 32 bytes.
constexpr size_t kMaxFrameSize = 32;

// Checks no bounds: the caller must make sure that four bytes exist at `at`. The cast to unsigned
// char keeps bytes above 0x7F from sign-extending into the higher bits.
uint32_t readBigEndian32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

// Lowest byte first on any host: 8000 (0x1F40) in 4 bytes becomes 40 1F 00 00.
void appendLittleEndian(std::string& out, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Where the whole frame after the one at `at` starts: at the next byte equal to the first
// frame's header; npos when there is none or it is cut short.
size_t amrFrameAfter(const std::string& amr, size_t at, size_t frameSize, unsigned char header) {
    at += frameSize;
    if (at >= amr.size()) return std::string::npos;
    // Searching, rather than assuming the next frame follows directly, skips stray bytes between
    // frames.
    const void* found = std::memchr(amr.data() + at, header, amr.size() - at);
    if (!found) return std::string::npos;
    at = static_cast<size_t>(static_cast<const char*>(found) - amr.data());
    // Compares with the bytes left: a 32-byte frame found at 100 of 120 bytes has only 20 and ends
    // the walk.
    return frameSize > amr.size() - at ? std::string::npos : at;
}

std::string waveHeader(size_t frames) {
    // 320 bytes a frame; the decode limit of 3250 frames gives 1,040,000, well within 32 bits.
    const auto dataSize = static_cast<uint32_t>(frames * VXAMRDataConverter::kSamplesPerFrame * 2);
    std::string header;
    header.reserve(VXAMRDataConverter::kWaveHeaderSize);
    header += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 48 + dataSize - 8.
    appendLittleEndian(header, 40 + dataSize, 4);
    header += "WAVEfmt ";
    // A 20-byte format chunk makes the header 12 + 8 + 20 + 8 = 48 bytes, which must equal
    // kWaveHeaderSize.
    appendLittleEndian(header, 20, 4);
    appendLittleEndian(header, 1, 2);      // PCM
    appendLittleEndian(header, 1, 2);      // one channel
    appendLittleEndian(header, 8000, 4);   // samples per second
    appendLittleEndian(header, 16000, 4);  // bytes per second
    appendLittleEndian(header, 2, 2);      // bytes per sample frame
    appendLittleEndian(header, 16, 2);     // bits per sample
    appendLittleEndian(header, 0, 4);      // extension size and two zero bytes
    header += "data";
    appendLittleEndian(header, dataSize, 4);
    return header;
}

// A unique_ptr to void cannot delete by itself; these deleters hand the state back to the codec on
// every return path.
struct DecoderRelease {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};
struct EncoderRelease {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};

bool startsWith(const std::string& data, std::string_view prefix) {
    return data.size() >= prefix.size() && std::string_view(data).substr(0, prefix.size()) == prefix;
}

// One source frame of 160 sample frames as 160 mono 16-bit samples. The layout is chosen once
// per frame, not per sample.
void toMonoSamples(const unsigned char* in, int32_t channels, int32_t bits, int16_t* out) {
    constexpr size_t n = VXAMRDataConverter::kSamplesPerFrame;
    // Builds the sample from single bytes, so neither the alignment of the input nor the host's
    // byte order matters.
    auto sample = [in](size_t index) { return static_cast<int16_t>(in[2 * index] | (in[2 * index + 1] << 8)); };
    if (bits == 8) {
        const auto step = static_cast<size_t>(channels);
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(in[i * step] * 128);
    } else if (channels == 1) {
        for (size_t i = 0; i < n; ++i) out[i] = sample(i);
    } else {
        for (size_t i = 0; i < n; ++i) {
            // The sum is taken in 32 bits: 30000 + 30000 would not fit in 16, but its half does.
            out[i] = static_cast<int16_t>((static_cast<int32_t>(sample(2 * i)) + sample(2 * i + 1)) / 2);
        }
    }
}

}  // namespace

VXAMRDataConverter& VXAMRDataConverter::sharedAMRDataConverter() {
    static VXAMRDataConverter converter;
    return converter;
}

size_t VXAMRDataConverter::frameSizeForType(unsigned frameType) {
    if (frameType >= kBitRates.size()) return 0;
    // A 20 ms frame holds rate / 400 bytes, rounded here to whole bytes, plus the header byte.
    // Type 0: (4750 + 200) / 400 = 12, plus 1 is 13.
    return (kBitRates[frameType] + 200) / 400 + 1;
}

std::optional<std::string> VXAMRDataConverter::amrFrom3GP(const std::string& data) {
    if (data.size() <= 49 || data.compare(4, 4, "ftyp") != 0) return data;
    const uint32_t firstSize = readBigEndian32(data, 0);
    if (firstSize < 8 || firstSize > data.size()) return std::nullopt;
    // Rounds the first box's size down to a multiple of 4, and to 16 at least: 24 stays 24, 26
    // becomes 24, 8 becomes 16.
    const size_t next = std::max<size_t>(firstSize & ~uint32_t{3}, 16);
    if (next + 8 > data.size()) return std::nullopt;
    const uint32_t mediaSize = readBigEndian32(data, next);
    // The check above keeps data.size() - next from wrapping below zero.
    if (mediaSize < 8 || mediaSize > data.size() - next) return std::nullopt;
    std::string amr(kAMRMagic);
    amr.append(data, next + 8, mediaSize - 8);
    return amr;
}

size_t VXAMRDataConverter::pcmStart(const std::string& data) {
    if (!startsWith(data, "caff")) return 0;
    // Chunks start after the 8-byte CAF file header. Each has a 12-byte header (type and 64-bit
    // size), so a 32-byte "desc" moves offset from 8 to 52.
    size_t offset = 8;
    for (const char* type : {"desc", "free", "data"}) {
        if (data.size() < offset + 12 || data.compare(offset, 4, type) != 0) return 0;
        const uint32_t size = readBigEndian32(data, offset + 8);  // low half of the 64-bit size
        // Also keeps offset within the data for the next round.
        if (size == 0 || size > data.size() - offset - 12) return 0;
        if (std::strcmp(type, "data") == 0) return offset + 12;
        offset += 12 + size;
    }
    return 0;
}

std::optional<std::string> VXAMRDataConverter::decodeAMRToWAVE(const std::string& input) const {
    if (input.empty()) return std::nullopt;
    std::optional<std::string> converted;
    if (!startsWith(input, kAMRMagic)) {
        converted = amrFrom3GP(input);
        // Rejects what amrFrom3GP returned unchanged because it is not a 3GP file.
        if (!converted || !startsWith(*converted, kAMRMagic)) return std::nullopt;
    }
    const std::string& amr = converted ? *converted : input;
    const auto* bytes = reinterpret_cast<const unsigned char*>(amr.data());

    size_t position = kAMRMagic.size();
    if (amr.size() <= position) return amr;
    const unsigned char header = bytes[position];
    // The frame type sits in bits 3 to 6 of the header: 0x3C gives 7, hence 32 bytes.
    const size_t frameSize = frameSizeForType((header >> 3) & 0x0F);
    if (frameSize == 0 || frameSize > amr.size() - position) return amr;

    // A clip longer than any recording is refused before a sample is made: its frames are only
    // counted (a few megabytes of AMR would decode to hundreds of megabytes of samples).
    size_t clipFrames = 0;
    // Must step exactly as the decode loop does, or the limit would not bound what is decoded.
    for (size_t at = position; at != std::string::npos; at = amrFrameAfter(amr, at, frameSize, header)) {
        if (++clipFrames > kMaxDecodedFrames) return std::nullopt;
    }

    std::unique_ptr<void, DecoderRelease> decoder(Decoder_Interface_init());
    if (!decoder) return amr;
    // The header goes in front once the frames are counted; the samples are written in place,
    // a frame at a time, into room for as many frames as the data can hold.
    std::string wave(kWaveHeaderSize, '\0');
    // An upper bound, since skipped bytes only lower the frame count.
    wave.reserve(kWaveHeaderSize + ((amr.size() - position) / frameSize + 1) * kSamplesPerFrame * 2);
    size_t frames = 0;
    while (true) {
        std::array<int16_t, kSamplesPerFrame> samples{};
        // Every frame reached has the first frame's header and lies whole within the data, so the
        // decoder, which takes the length from that header, stays inside it.
        Decoder_Interface_Decode(decoder.get(), bytes + position, samples.data(), 0);
        std::array<char, kSamplesPerFrame * 2> little;
        for (size_t i = 0; i < kSamplesPerFrame; ++i) {
            const auto sample = static_cast<uint16_t>(samples[i]);
            little[2 * i] = static_cast<char>(sample & 0xFF);
            little[2 * i + 1] = static_cast<char>(sample >> 8);
        }
        wave.append(little.data(), little.size());
        ++frames;
        position = amrFrameAfter(amr, position, frameSize, header);
        if (position == std::string::npos) break;
    }
    wave.replace(0, kWaveHeaderSize, waveHeader(frames));
    return wave;
}

std::optional<std::string> VXAMRDataConverter::encodeWAVEToAMR(const std::optional<std::string>& wave,
                                                               int32_t channels, int32_t bitsPerSample) const {
    if (!wave) return std::nullopt;
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) return std::nullopt;
    const size_t start = pcmStart(*wave);
    // Empty data ends here, as pcmStart gives 0 for it.
    if (start >= wave->size()) return std::nullopt;

    int mode = VXLocalConfiguration::sharedInstance().voiceEncodeBitRate();
    if (mode < 0 || mode > 7) mode = VXLocalConfiguration::kDefaultVoiceEncodeBitRate;
    // The 0 turns off discontinuous transmission, so all frames keep one header, which
    // amrFrameAfter relies on when the clip is decoded.
    std::unique_ptr<void, EncoderRelease> encoder(Encoder_Interface_init(0));
    if (!encoder) return std::nullopt;

    // Two channels of 16 bits: 2 * 2 * 160 = 640 bytes.
    const size_t sourceFrame = static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8) * kSamplesPerFrame;
    const auto* bytes = reinterpret_cast<const unsigned char*>(wave->data());
    std::string amr(kAMRMagic);
    amr.reserve(kAMRMagic.size() + (wave->size() - start) / sourceFrame * kMaxFrameSize);
    // position never passes the end, so the subtraction cannot wrap. With 320-byte frames, 1000
    // bytes give 3 frames and drop 40 bytes.
    for (size_t position = start; wave->size() - position >= sourceFrame; position += sourceFrame) {
        std::array<int16_t, kSamplesPerFrame> samples;
        toMonoSamples(bytes + position, channels, bitsPerSample, samples.data());
        std::array<unsigned char, kMaxFrameSize> out;
        const int written = Encoder_Interface_Encode(encoder.get(), static_cast<Mode>(mode), samples.data(), out.data(), 0);
        if (written > 0) amr.append(reinterpret_cast<const char*>(out.data()), std::min<size_t>(written, out.size()));
    }
    return amr;
}
