/*
 * Checks the conversion between 8 kHz PCM and AMR in both directions, along with the 3GP and CAF
 * containers, damaged input and the length limit. Most expected sizes follow from one frame being
 * 160 samples, or 320 bytes of 16-bit mono PCM, plus a 6-byte AMR file header or a 48-byte WAVE
 * header. The encoder takes its mode from the shared configuration, so tests set it through
 * ModeScope, which restores it. Decoding tests cut up or extend real frames made by encodedAMR,
 * while the signal tests compare samples by their signal-to-noise ratio, once against libavcodec's
 * decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "im/client/VXAMRDataConverter.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXLocalConfiguration.h"
#include "platform/base/Files.h"
#include "tests/support/TestEnvironment.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace {

VXAMRDataConverter& converter() { return VXAMRDataConverter::sharedAMRDataConverter(); }

// Sets the configured AMR mode for one test and puts the old one back.
class ModeScope {
  public:
    // The old mode is read in the initialiser list, before the body overwrites it. Scopes
    // therefore nest: the one inside encodedAMR gives back the mode of a scope around it.
    explicit ModeScope(int mode) : saved_(VXLocalConfiguration::sharedInstance().voiceEncodeBitRate()) {
        VXLocalConfiguration::sharedInstance().setVoiceEncodeBitRate(mode);
    }
    ~ModeScope() { VXLocalConfiguration::sharedInstance().setVoiceEncodeBitRate(saved_); }
    // A copy would put the old mode back a second time, at the end of its own life.
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

  private:
    int saved_;
};

// Writes each sample low byte first whatever the host's byte order: -2 becomes FE FF.
std::string pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t s : samples) {
        out.push_back(static_cast<char>(s & 0xFF));
        out.push_back(static_cast<char>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return out;
}

// Reverses pcm16 behind the WAVE header: FE FF gives 0xFFFE, which is -2 again. The bytes go
// through unsigned char because a negative char would spread its sign over the high byte. An odd
// last byte is left out.
std::vector<int16_t> samplesOf(const std::string& wave) {
    std::vector<int16_t> out;
    for (size_t i = VXAMRDataConverter::kWaveHeaderSize; i + 1 < wave.size(); i += 2) {
        out.push_back(static_cast<int16_t>(static_cast<unsigned char>(wave[i]) |
                                           static_cast<unsigned char>(wave[i + 1]) << 8));
    }
    return out;
}

// Samples at 8000 Hz, so 160 of them last 20 ms. The amplitude must stay within 32767 for the cast
// to 16 bits.
std::vector<int16_t> sine(size_t count, double hertz, double amplitude) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 8000.0)));
    }
    return out;
}

// Needs four bytes from at onwards, as no bounds are checked; the tests assert the size of the
// file first. The bytes 40 1F 00 00 give 8000.
uint32_t little32(const std::string& data, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return v;
}

// The braces build the string from a list of characters, so zero bytes are kept: 56 gives 00 00 00
// 38.
std::string big32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// An AMR file of real frames in the given mode: the encoder's own output.
std::string encodedAMR(int mode, size_t frames) {
    // frames must be at least 1: for empty input the encoder returns nothing, and the result is
    // dereferenced unchecked.
    ModeScope scope(mode);
    return *converter().encodeWAVEToAMR(pcm16(sine(160 * frames, 440, 8000)), 1, 16);
}

TEST(VXAMRDataConverterTest, EachModeWritesFramesOfItsSize) {
    // Bytes per frame for modes 0 to 7, the frame's header byte included.
    const size_t expected[] = {13, 14, 16, 18, 20, 21, 27, 32};
    for (int mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(VXAMRDataConverter::frameSizeForType(static_cast<unsigned>(mode)), expected[mode]);
        const std::string amr = encodedAMR(mode, 10);
        // For mode 7 that is 6 + 10 × 32 = 326 bytes.
        ASSERT_EQ(amr.size(), 6 + 10 * expected[mode]);
        EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
        for (size_t f = 0; f < 10; ++f) {
            // Each frame starts with a header byte whose bits 3 to 6 hold the mode: 0x3C shifted
            // right by 3 gives 7. Stepping by the frame size also shows that the frames lie end to
            // end.
            EXPECT_EQ((static_cast<unsigned char>(amr[6 + f * expected[mode]]) >> 3) & 0x0F, mode);
        }
        auto wave = converter().decodeAMRToWAVE(amr);
        ASSERT_TRUE(wave);
        // Ten frames of 160 samples at two bytes each make 3200 bytes, whatever the mode.
        EXPECT_EQ(wave->size(), 48 + 3200u);
    }
    // Types 8 and 15 have no size here, which is why the decoder does not take them as a first
    // frame in DecodingEdgeCases.
    EXPECT_EQ(VXAMRDataConverter::frameSizeForType(8), 0u);
    EXPECT_EQ(VXAMRDataConverter::frameSizeForType(15), 0u);
}

TEST(VXAMRDataConverterTest, ConfiguredBitRateChoosesTheMode) {
    struct Case {
        int64_t bitRate;
        size_t frameSize;
    };
    // 9999 is no AMR rate and gives the same 21-byte frames as 7950.
    const Case cases[] = {{4750, 13}, {12200, 32}, {7950, 21}, {9999, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitRate);
        const std::string amr = encodedAMR(VXLocalConfiguration::modeForBitRate(c.bitRate), 2);
        EXPECT_EQ(amr.size(), 6 + 2 * c.frameSize);
    }
    ModeScope outOfRange(42);  // a mode no codec has: the default one
    // 320 zero bytes are exactly one frame of silence, so the file holds the header and one
    // 21-byte frame.
    EXPECT_EQ(converter().encodeWAVEToAMR(std::string(320, '\0'), 1, 16)->size(), 6 + 21u);
}

TEST(VXAMRDataConverterTest, WaveHeaderDescribesTheDecodedFrames) {
    const std::string amr = encodedAMR(7, 10);
    ASSERT_EQ(amr.size(), 6 + 32 * 10u);
    auto wave = converter().decodeAMRToWAVE(amr);
    ASSERT_TRUE(wave);
    ASSERT_EQ(wave->size(), 48 + 3200u);
    EXPECT_EQ(wave->substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 48 + 3200 - 8 = 3240.
    EXPECT_EQ(little32(*wave, 4), 3240u);
    EXPECT_EQ(wave->substr(8, 8), "WAVEfmt ");
    // The format chunk is 20 bytes long, four more than plain PCM needs, which makes the header 48
    // bytes instead of the usual 44.
    EXPECT_EQ(little32(*wave, 16), 20u);
    // Reads two 16-bit fields at once: the lower half is the first field, the upper half the
    // second.
    EXPECT_EQ(little32(*wave, 20), 1u | (1u << 16));  // PCM, one channel
    EXPECT_EQ(little32(*wave, 24), 8000u);
    // Bytes per second: 8000 samples of two bytes.
    EXPECT_EQ(little32(*wave, 28), 16000u);
    // Two bytes per sample frame, then 16 bits per sample.
    EXPECT_EQ(little32(*wave, 32), 2u | (16u << 16));
    // The four extra bytes of the format chunk.
    EXPECT_EQ(little32(*wave, 36), 0u);
    EXPECT_EQ(wave->substr(40, 4), "data");
    EXPECT_EQ(little32(*wave, 44), 3200u);

    // The facade hands the same work to the converter.
    EXPECT_EQ(VXIMClient::sharedVXIMClient().decodeAMRToWAVE(amr), wave);
    EXPECT_EQ(VXIMClient::sharedVXIMClient().encodeWAVEToAMR(std::string(320, '\0'), 1, 16),
              converter().encodeWAVEToAMR(std::string(320, '\0'), 1, 16));
}

TEST(VXAMRDataConverterTest, DecodingEdgeCases) {
    const std::string two = encodedAMR(5, 2);  // 6 + 2 × 21
    const std::string body = two.substr(6);
    const char header = two[6];
    struct Case {
        const char* what;
        std::string input;
        std::optional<size_t> waveFrames;  // a WAVE file of so many frames
        std::optional<std::string> same;   // otherwise this data, or none when both are absent
    };
    // Three outcomes are told apart: a WAVE file, the input handed back unchanged, and nothing.
    // Data that begins with the AMR file header but has no whole first speech frame comes back
    // unchanged; data without that header gives nothing. The header bytes 0x7C and 0x44 shifted
    // right by 3 give the types 15 and 8.
    const Case cases[] = {
        {"empty", "", std::nullopt, std::nullopt},
        {"not AMR", "hello, this is plain text", std::nullopt, std::nullopt},
        {"header alone", "#!AMR\n", std::nullopt, "#!AMR\n"},
        {"single whole frame", two.substr(0, 6 + 21), 1, std::nullopt},
        {"first frame cut short", two.substr(0, 6 + 20), std::nullopt, two.substr(0, 6 + 20)},
        {"first frame of no-data type 15", "#!AMR\n" + std::string(1, '\x7C') + std::string(40, '\0'), std::nullopt,
         "#!AMR\n" + std::string(1, '\x7C') + std::string(40, '\0')},
        {"first frame of comfort-noise type 8", "#!AMR\n" + std::string(1, '\x44') + std::string(40, '\0'),
         std::nullopt, "#!AMR\n" + std::string(1, '\x44') + std::string(40, '\0')},
        {"second frame cut short: the first is kept", two.substr(0, two.size() - 1), 1, std::nullopt},
        {"bytes between frames are skipped to the next header byte",
         "#!AMR\n" + body.substr(0, 21) + std::string(5, '\x01') + body.substr(21), 2, std::nullopt},
        {"no further header byte", "#!AMR\n" + body.substr(0, 21) + std::string(30, '\x01'), 1, std::nullopt},
    };
    // The cases above use 0x01 as filler between and after frames. Were it equal to the frame
    // header, the decoder would find a header in the filler and the skipping would go untested.
    ASSERT_NE(header, '\x01');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = converter().decodeAMRToWAVE(c.input);
        if (c.waveFrames) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->size(), 48 + 320 * *c.waveFrames);
            EXPECT_EQ(little32(*result, 44), 320 * *c.waveFrames);
        } else {
            // Compares two optionals, so an absent result matches an absent expectation, and
            // unchanged data must match byte for byte.
            EXPECT_EQ(result, c.same);
        }
    }
}

// Fault pinned: a clip was decoded whole whatever its length (12 MB of AMR is about 300 MB of
// samples on one tap). A clip longer than the longest recording and its margin is refused
// before anything is decoded; one that long still plays.
TEST(VXAMRDataConverterTest, AClipLongerThanAnyRecordingIsRefusedUndecoded) {
    const std::string frame = encodedAMR(7, 1).substr(6);  // 32 bytes
    ASSERT_EQ(frame.size(), 32u);
    // Repeats one frame, since these cases turn on the number of frames and not on the sound. The
    // file header is added here because frame was cut free of it.
    auto clip = [&frame](size_t frames) {
        std::string amr = "#!AMR\n";
        amr.reserve(amr.size() + frames * frame.size());
        for (size_t i = 0; i < frames; ++i) amr += frame;
        return amr;
    };
    // 65 seconds at 50 frames a second, 3250 frames.
    EXPECT_EQ(VXAMRDataConverter::kMaxDecodedFrames, 65u * 50u);
    // The frame counts are 3000, 3250, 3251 and 393216, so the limit itself is still decoded and
    // the next count is refused.
    const struct {
        const char* what;
        size_t frames;
        bool decoded;
    } cases[] = {
        {"the longest recording, 60 s", 60 * 50, true},
        {"the margin's end, 65 s", VXAMRDataConverter::kMaxDecodedFrames, true},
        {"one frame more", VXAMRDataConverter::kMaxDecodedFrames + 1, false},
        {"12 MB of frames", 12 * 1024 * 1024 / 32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wave = converter().decodeAMRToWAVE(clip(c.frames));
        if (c.decoded) {
            ASSERT_TRUE(wave);
            // At the limit this is 48 + 320 × 3250 = 1040048 bytes.
            EXPECT_EQ(wave->size(), 48 + 320 * c.frames);
        } else {
            EXPECT_FALSE(wave);
        }
    }
}

TEST(VXAMRDataConverterTest, ThreeGPFilesGiveTheirMediaBox) {
    const std::string frames = encodedAMR(5, 3).substr(6);
    // ftypSize is what the first box claims and ftypLength the bytes it really takes up, so a case
    // can make the two disagree. The same goes for mediaSize and content. ftypLength must be at
    // least 12, or the resize would cut into the box's own header.
    auto threeGP = [&](uint32_t ftypSize, size_t ftypLength, uint32_t mediaSize, const std::string& content) {
        std::string data = big32(ftypSize) + "ftyp3gp4";
        data.resize(ftypLength, '\0');
        return data + big32(mediaSize) + "mdat" + content;
    };
    // A box's size counts its own 8 header bytes: three 21-byte frames make 63, so the media box
    // claims 71.
    const std::string good = threeGP(24, 24, static_cast<uint32_t>(8 + frames.size()), frames);
    // The converter puts the AMR file header in front, as the media box holds bare frames.
    EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(good), "#!AMR\n" + frames);
    auto wave = converter().decodeAMRToWAVE(good);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->size(), 48 + 3 * 320u);

    // A first box of 26 bytes: the next one is looked for at 24.
    const std::string unaligned = threeGP(26, 24, static_cast<uint32_t>(8 + frames.size()), frames);
    EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(unaligned), "#!AMR\n" + frames);
    // A first box shorter than 16: the next one is looked for at 16.
    const std::string small = threeGP(12, 16, static_cast<uint32_t>(8 + frames.size()), frames);
    EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(small), "#!AMR\n" + frames);

    struct Case {
        const char* what;
        std::string input;
    };
    // Each case breaks one size. The media box past the end claims 72 bytes where 71 are left. In
    // the last case the first box fills its 56 bytes exactly, and only the four size bytes of the
    // next box follow, without a type.
    const Case broken[] = {
        {"first box under its header", threeGP(4, 24, static_cast<uint32_t>(8 + frames.size()), frames)},
        {"first box past the end", threeGP(4000, 24, static_cast<uint32_t>(8 + frames.size()), frames)},
        {"media box under its header", threeGP(24, 24, 7, frames)},
        {"media box past the end", threeGP(24, 24, static_cast<uint32_t>(9 + frames.size()), frames)},
        {"media box header cut short", big32(56) + "ftyp3gp4" + std::string(44, '\0') + big32(8)},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        // Data recognised as 3GP but broken gives nothing, unlike data not taken for 3GP at all,
        // which comes back unchanged below.
        EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(c.input), std::nullopt);
        EXPECT_EQ(converter().decodeAMRToWAVE(c.input), std::nullopt);
    }
    // Too short for a 3GP file, or no "ftyp": unchanged, hence not AMR.
    const std::string shortFile = good.substr(0, 49);
    EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(shortFile), shortFile);
    std::string noFtyp = good;
    // The box type stands right after the four size bytes.
    noFtyp.replace(4, 4, "free");
    EXPECT_EQ(VXAMRDataConverter::amrFrom3GP(noFtyp), noFtyp);
    EXPECT_EQ(converter().decodeAMRToWAVE(noFtyp), std::nullopt);
}

TEST(VXAMRDataConverterTest, EncodingLengthsAndLayouts) {
    ModeScope mode(5);
    struct Case {
        const char* what;
        std::optional<std::string> input;
        int32_t channels;
        int32_t bits;
        // Zero frames is a result too: a file of the 6-byte header alone.
        std::optional<size_t> frames;  // none: no result
    };
    // One frame takes 160 samples per channel: 320 bytes for mono 16-bit, 640 for stereo 16-bit,
    // 160 for mono 8-bit and 320 for stereo 8-bit. Thus 3300 bytes of mono 16-bit give ten frames,
    // and the last 100 bytes are dropped.
    const Case cases[] = {
        {"3200 bytes mono 16-bit", std::string(3200, '\x10'), 1, 16, 10},
        {"3300 bytes: the tail is dropped", std::string(3300, '\x10'), 1, 16, 10},
        {"under one frame", std::string(319, '\x10'), 1, 16, 0},
        {"stereo 16-bit", std::string(640 * 3, '\x10'), 2, 16, 3},
        {"mono 8-bit", std::string(160 * 4, '\x80'), 1, 8, 4},
        {"stereo 8-bit", std::string(320 * 2 + 100, '\x80'), 2, 8, 2},
        {"absent", std::nullopt, 1, 16, std::nullopt},
        {"empty", std::string(), 1, 16, std::nullopt},
        {"three channels", std::string(3200, '\x10'), 3, 16, std::nullopt},
        {"24-bit", std::string(3200, '\x10'), 1, 24, std::nullopt},
        {"no channel", std::string(3200, '\x10'), 0, 16, std::nullopt},
        {"negative width", std::string(3200, '\x10'), 1, -16, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto amr = converter().encodeWAVEToAMR(c.input, c.channels, c.bits);
        // Both must be present or both absent, so the dereference of c.frames below is reached
        // only when it has a value.
        ASSERT_EQ(amr.has_value(), c.frames.has_value());
        if (!amr) continue;
        EXPECT_EQ(amr->substr(0, 6), "#!AMR\n");
        // Mode 5 writes 21 bytes a frame, so ten frames make 216 bytes.
        EXPECT_EQ(amr->size(), 6 + 21 * *c.frames);
    }
}

TEST(VXAMRDataConverterTest, NarrowAndStereoInputIsEncodedAsItsMonoSamples) {
    ModeScope mode(7);
    const std::vector<int16_t> tone = sine(1600, 300, 6000);
    const std::string mono = *converter().encodeWAVEToAMR(pcm16(tone), 1, 16);

    // The channels are interleaved, left sample then right sample, as the encoder reads them.
    std::vector<int16_t> stereoSamples;
    std::vector<int16_t> mixedSamples;  // channels that average to the tone
    for (int16_t s : tone) {
        stereoSamples.insert(stereoSamples.end(), {s, s});
        // A tone sample of 500 becomes 600 and 400, which average to 500 again. With an amplitude
        // of 6000 the shift by 100 cannot overflow.
        mixedSamples.insert(mixedSamples.end(), {static_cast<int16_t>(s + 100), static_cast<int16_t>(s - 100)});
    }
    // Comparing whole files byte for byte also relies on each call starting its encoder afresh,
    // since state left from an earlier call could change the frames.
    EXPECT_EQ(converter().encodeWAVEToAMR(pcm16(stereoSamples), 2, 16), mono);
    EXPECT_EQ(converter().encodeWAVEToAMR(pcm16(mixedSamples), 2, 16), mono);

    // 8-bit samples count as unsigned and are scaled by 128; stereo takes the first channel.
    std::string narrow;
    std::string narrowStereo;
    std::vector<int16_t> scaled;
    for (size_t i = 0; i < 1600; ++i) {
        // Runs through values from 0 to 199: i = 30 gives 210 % 200 = 10, scaled to 1280. The
        // largest scaled value, 199 × 128 = 25472, still fits 16 bits.
        const auto byte = static_cast<unsigned char>(i * 7 % 200);
        narrow.push_back(static_cast<char>(byte));
        narrowStereo.push_back(static_cast<char>(byte));
        // A second channel unlike the first: averaging the two, as happens with 16-bit stereo,
        // would change the encoded result.
        narrowStereo.push_back('\x33');
        scaled.push_back(static_cast<int16_t>(byte * 128));
    }
    const auto wide = converter().encodeWAVEToAMR(pcm16(scaled), 1, 16);
    EXPECT_EQ(converter().encodeWAVEToAMR(narrow, 1, 8), wide);
    EXPECT_EQ(converter().encodeWAVEToAMR(narrowStereo, 2, 8), wide);
}

// type must have four characters; the size follows as 64 bits, high byte first. The size is
// written as given and not taken from content, so a case can claim more or less than it holds.
std::string cafChunk(const std::string& type, uint64_t size, const std::string& content) {
    return type + big32(static_cast<uint32_t>(size >> 32)) + big32(static_cast<uint32_t>(size)) + content;
}

TEST(VXAMRDataConverterTest, CAFIsEncodedFromItsDataChunk) {
    ModeScope mode(5);
    // 320 samples are 640 bytes, two whole frames.
    const std::string pcm = pcm16(sine(320, 500, 4000));
    const std::string bare = *converter().encodeWAVEToAMR(pcm, 1, 16);
    const std::string head = "caff" + std::string(4, '\0');
    const std::string desc = cafChunk("desc", 32, std::string(32, '\x01'));
    const std::string freeChunk = cafChunk("free", 4, std::string(4, '\0'));
    // Only the chunk's header: the PCM is appended separately, so that its start can be worked out
    // from the file's length.
    const std::string data = cafChunk("data", pcm.size(), "");

    const std::string good = head + desc + freeChunk + data + pcm;
    // The PCM begins at byte 80: 8 for the file header, 44 for "desc", 16 for "free" and 12 for
    // the data chunk's header.
    EXPECT_EQ(VXAMRDataConverter::pcmStart(good), good.size() - pcm.size());
    EXPECT_EQ(converter().encodeWAVEToAMR(good, 1, 16), bare);

    struct Case {
        const char* what;
        std::string input;
    };
    // A layout the converter does not follow gives start 0, and the whole file is then encoded as
    // if it were bare PCM, container bytes included.
    const Case fromZero[] = {
        {"chunks in another order", head + freeChunk + desc + data + pcm},
        {"a zero-sized chunk", head + cafChunk("desc", 0, "") + freeChunk + data + pcm},
        {"a chunk past the end", head + cafChunk("desc", 1u << 20, std::string(32, '\x01')) + freeChunk + data + pcm},
        {"a data chunk past the end", head + desc + freeChunk + cafChunk("data", 8 + pcm.size(), "") + pcm},
        {"a chunk header cut short", head + desc + std::string("fre")},
        {"no data chunk", head + desc + freeChunk + pcm},
        {"no caff", std::string("cafe") + desc + freeChunk + data + pcm},
    };
    for (const auto& c : fromZero) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VXAMRDataConverter::pcmStart(c.input), 0u);
        auto amr = converter().encodeWAVEToAMR(c.input, 1, 16);
        ASSERT_TRUE(amr);
        // Integer division drops the tail. The reordered file has 720 bytes, hence two frames and
        // 48 bytes of AMR; the one with the cut chunk header has 55 bytes, hence no frame and 6
        // bytes.
        EXPECT_EQ(amr->size(), 6 + c.input.size() / 320 * 21);
    }
    // A CAF file whose data chunk holds no PCM gives nothing.
    const std::string empty = head + desc + freeChunk;
    const std::string noPcm = empty + cafChunk("data", 0, "");
    EXPECT_EQ(VXAMRDataConverter::pcmStart(noPcm), 0u);  // a zero size is no data chunk
    const std::string idOnly = empty + cafChunk("data", 4, std::string(4, '\0'));
    // The data chunk is found, so the start is its first content byte, but four bytes fill no
    // frame and only the file header is written.
    EXPECT_EQ(VXAMRDataConverter::pcmStart(idOnly), idOnly.size() - 4);
    EXPECT_EQ(converter().encodeWAVEToAMR(idOnly, 1, 16)->size(), 6u);
}

// Gives the ratio of the reference's energy to that of the difference, in decibels: 20 dB means
// the difference carries a hundredth of the energy. decoded must be at least as long as reference,
// because the loop is bounded by the reference alone; callers assert equal lengths first.
double snrDecibels(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded, size_t delay) {
    double signal = 0;
    double noise = 0;
    // Leaves the first two frames out of the measure, so the codec's start does not count.
    for (size_t i = 320; i + delay < reference.size(); ++i) {
        const double r = reference[i];
        const double d = decoded[i + delay];
        signal += r * r;
        noise += (r - d) * (r - d);
    }
    // The floor of 1 avoids a division by zero when both signals are identical.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(VXAMRDataConverterTest, RoundTripKeepsLengthAndTheTone) {
    ModeScope mode(7);
    // 50 frames, one second of sound.
    const std::vector<int16_t> tone = sine(160 * 50, 440, 8000);
    auto amr = converter().encodeWAVEToAMR(pcm16(tone), 1, 16);
    ASSERT_TRUE(amr);
    auto wave = converter().decodeAMRToWAVE(*amr);
    ASSERT_TRUE(wave);
    const std::vector<int16_t> decoded = samplesOf(*wave);
    // Also a precondition of snrDecibels, which reads decoded by the reference's length.
    ASSERT_EQ(decoded.size(), tone.size());
    // The codec delays the signal a little: take the best alignment within 80 samples.
    double best = -100;
    for (size_t delay = 0; delay <= 80; ++delay) best = std::max(best, snrDecibels(tone, decoded, delay));
    // 15 dB means the tone has about 32 times the energy of the difference.
    EXPECT_GT(best, 15.0) << "SNR " << best << " dB";
}

// A test signal: two tones that swell and fade and a slow sweep, as a voice's energy moves.
std::vector<int16_t> testSignal(size_t count) {
    std::vector<int16_t> out(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // Swings between 0.1 and 1.0, one and a half times a second, so the two tones never vanish
        // entirely.
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 1.5 * t);
        // The phase is summed up sample by sample because the frequency changes: it starts at 200
        // Hz and rises by 600 Hz a second, reaching 2000 Hz after three seconds.
        phase += 2 * M_PI * (200 + 600 * t) / 8000.0;
        // The peaks add up to at most 3000 + 2000 + 1500 = 6500, well inside 16 bits.
        const double value = envelope * (3000 * std::sin(2 * M_PI * 310 * t) + 2000 * std::sin(2 * M_PI * 1240 * t)) +
                             1500 * std::sin(phase);
        out[i] = static_cast<int16_t>(std::lround(value));
    }
    return out;
}

// The frame sizes of RFC 4867 (header byte included), written out here rather than taken from
// the converter: the reading below must not lean on the code it checks.
size_t rfcFrameSize(unsigned char header) {
    // Indexed by the frame type from the header byte; 0 marks types without a size, at which
    // decodeWithLibavcodec stops.
    static const size_t sizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 0, 0, 0, 0, 0, 0, 1};
    return sizes[(header >> 3) & 0x0F];
}

// The samples libavcodec's own AMR-NB decoder (not the opencore wrapper) makes of the file,
// fed frame by frame; empty when a frame is refused.
std::vector<int16_t> decodeWithLibavcodec(const std::string& amr) {
    std::vector<int16_t> out;
    const AVCodec* codec = avcodec_find_decoder_by_name("amrnb");
    if (!codec) return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = 8000;
    av_channel_layout_default(&context->ch_layout, 1);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // From here a failure is carried in this flag instead of returning, so that the frees at the
    // end run on every path.
    bool failed = avcodec_open2(context, codec, nullptr) < 0;
    // Starts behind the 6-byte file header, which the decoder is not given.
    for (size_t at = 6; !failed && at < amr.size();) {
        const size_t size = rfcFrameSize(static_cast<unsigned char>(amr[at]));
        // A type without a size or a frame cut short ends the reading but is no failure: the
        // samples made so far are kept. Without the check on size 0 the position would not
        // advance.
        if (size == 0 || at + size > amr.size()) break;
        failed = av_new_packet(packet, static_cast<int>(size)) < 0;
        if (failed) break;
        std::copy(amr.begin() + static_cast<std::ptrdiff_t>(at), amr.begin() + static_cast<std::ptrdiff_t>(at + size),
                  packet->data);
        at += size;
        failed = avcodec_send_packet(context, packet) < 0;
        // The packet is reused for the next frame, so its buffer is released here; the decoder
        // keeps its own reference if it still needs the data.
        av_packet_unref(packet);
        // Takes out whatever the decoder has ready, until it asks for more input or reports an
        // error.
        while (!failed && avcodec_receive_frame(context, frame) == 0) {
            // This decoder gives floating-point samples, and with one channel they all lie in the
            // first plane.
            const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Full scale is 1.0, which would become 32768, one more than 16 bits can hold;
                // hence the clamp before the cast.
                const double scaled = std::clamp(samples[i] * 32768.0, -32768.0, 32767.0);
                out.push_back(static_cast<int16_t>(std::lround(scaled)));
            }
            av_frame_unref(frame);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // Partial output is thrown away, so a refused frame shows up as a length mismatch in the
    // caller.
    if (failed) out.clear();
    return out;
}

// Our decoder against one that shares no code with it (libavcodec's; sox would use opencore
// again): a test-signal AMR file of ours, written to disk and read back, decodes frame for frame
// to the same sound, at least 20 dB apart from the difference, in each mode.
TEST(VXAMRDataConverterTest, AnIndependentDecoderHearsTheSameSignal) {
    // Checked first, as decodeWithLibavcodec answers a missing decoder with an empty result, which
    // would look like a refused file.
    ASSERT_NE(avcodec_find_decoder_by_name("amrnb"), nullptr);
    // 150 frames, three seconds.
    const std::vector<int16_t> signal = testSignal(160 * 150);
    for (int mode : {0, 5, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ModeScope scope(mode);
        const std::string path = kqx::testing::sandboxHome() + "/test-signal-" + std::to_string(mode) + ".amr";
        auto encoded = converter().encodeWAVEToAMR(pcm16(signal), 1, 16);
        ASSERT_TRUE(encoded);
        ASSERT_TRUE(base::files::writeAtomically(path, *encoded));
        const std::optional<std::string> amr = base::files::read(path);
        ASSERT_TRUE(amr);
        // For mode 5 this is 6 + 150 × 21 = 3156 bytes.
        ASSERT_EQ(amr->size(), 6 + 150 * VXAMRDataConverter::frameSizeForType(static_cast<unsigned>(mode)));

        const std::vector<int16_t> theirs = decodeWithLibavcodec(*amr);
        auto wave = converter().decodeAMRToWAVE(*amr);
        ASSERT_TRUE(wave);
        const std::vector<int16_t> ours = samplesOf(*wave);
        // Equal lengths are needed before snrDecibels indexes one signal by the other's size.
        ASSERT_EQ(theirs.size(), ours.size()) << "frame for frame";
        // No delay is searched for here, unlike in the round trip: both decoders read the same
        // frames, so their outputs are compared sample against sample.
        const double snr = snrDecibels(theirs, ours, 0);
        std::printf("AMR mode %d: our decoder against libavcodec's: SNR %.1f dB\n", mode, snr);
        EXPECT_GE(snr, 20.0);
    }
}

}  // namespace
