// Arbitrary bytes as a sound file (RIFF WAVE or CAF of 16-bit PCM), as a received voice clip
// or a recording left behind reads. Nothing may crash or read outside the data; what reads has
// channels, a sample rate and whole frames, no more samples than the file has bytes for, and
// is read again the same from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/PcmFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<device::pcm::Clip> clip = device::pcm::read(file, &why);
    if (!clip) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (clip->channels < 1 || !(clip->sampleRate > 0)) std::abort();
    if (clip->samples.size() % static_cast<size_t>(clip->channels) != 0) std::abort();
    if (clip->samples.size() * 2 > size) std::abort();
    const std::optional<device::pcm::Clip> again = device::pcm::read(file);
    if (!again || again->samples != clip->samples || again->cutShort != clip->cutShort) std::abort();
    return 0;
}
