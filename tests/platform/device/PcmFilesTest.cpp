#include "platform/device/PcmFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/AudioPlayer.h"

using namespace device;

namespace {

// A WAVE file's format chunk (16-bit mono at 8 kHz) with the RIFF header before it.
std::string waveWithFormatOnly() {
    const std::string wave = pcm::waveFile({}, 8000);
    return wave.substr(0, 36);  // "RIFF", size, "WAVE", the format chunk
}

std::string riffChunk(const std::string& type, const std::string& body, bool padded) {
    std::string out = type;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
    out += body;
    if (padded && body.size() % 2 == 1) out.push_back('\0');
    return out;
}

}  // namespace

// A chunk of odd size is followed by a pad byte. When the last chunk of a file from someone
// else lacks it, the file reads as one without data; a padded one is stepped over to the
// samples after it.
TEST(PcmFilesTest, AnOddLastChunkWithoutItsPadByteReadsAsAFileWithoutData) {
    const std::vector<int16_t> samples{100, -200, 300};
    const std::string data = riffChunk("data", pcm::bytesOf(samples.data(), samples.size()), true);
    struct Case {
        const char* name;
        std::string file;
        bool readable;
    };
    const Case cases[] = {
        {"odd chunk last, no pad", waveWithFormatOnly() + riffChunk("LIST", "abc", false), false},
        {"one-byte chunk last, no pad", waveWithFormatOnly() + riffChunk("note", "x", false), false},
        {"odd chunk last, padded", waveWithFormatOnly() + riffChunk("LIST", "abc", true), false},
        {"odd chunk padded, then data", waveWithFormatOnly() + riffChunk("LIST", "abc", true) + data, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const std::optional<pcm::Clip> clip = pcm::read(c.file, &why);
        ASSERT_EQ(clip.has_value(), c.readable) << why;
        if (clip) {
            EXPECT_EQ(clip->samples, samples);
        } else {
            EXPECT_EQ(why, "no data chunk");
            AudioSessionError error;
            EXPECT_FALSE(AudioPlayer::createWithData(c.file, &error));
            EXPECT_FALSE(error.message.empty());
        }
    }
}
