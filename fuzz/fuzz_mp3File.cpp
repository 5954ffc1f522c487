// Arbitrary bytes as an MP3 file, as a ring or any sound the player is handed reads. Nothing
// may crash, hang or read outside the data; what decodes has one or two channels, a sample
// rate, whole frames, no more than the longest sound allowed, and decodes again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/Mp3Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<device::pcm::Clip> clip = device::mp3::read(file, &why);
    if (!clip) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (clip->channels < 1 || clip->channels > 2 || !(clip->sampleRate > 0)) std::abort();
    if (clip->samples.empty() || clip->samples.size() % static_cast<size_t>(clip->channels) != 0)
        std::abort();
    if (clip->duration() > device::mp3::kMaxSeconds + 1) std::abort();
    const std::optional<device::pcm::Clip> again = device::mp3::read(file);
    if (!again || again->samples != clip->samples || again->sampleRate != clip->sampleRate) std::abort();
    return 0;
}
