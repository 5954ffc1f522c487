// Arbitrary bytes through the voice converter. As a received clip (AMR, or a 3GP file holding
// it): the result is nothing, the AMR data itself, or a WAVE file whose size fields agree with
// its length in whole 320-byte frames. As a recording (bare PCM or CAF) in a layout picked by
// the first byte, the four of the table and two off it: an AMR file of whole frames, or nothing
// for the layouts off the table; that file decodes to one 20-ms frame per frame encoded.
// Nothing may crash or read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "im/client/VXAMRDataConverter.h"

namespace {

uint32_t little32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

bool startsWith(const std::string& data, const char* prefix) {
    return data.rfind(prefix, 0) == 0;
}

// A decoded result: the AMR data unchanged, or a consistent WAVE file; its frame count.
size_t checkDecoded(const std::string& result) {
    if (startsWith(result, "#!AMR\n")) return 0;
    if (!startsWith(result, "RIFF") || result.size() < VXAMRDataConverter::kWaveHeaderSize) std::abort();
    const size_t data = result.size() - VXAMRDataConverter::kWaveHeaderSize;
    if (data == 0 || data % 320 != 0) std::abort();
    if (little32(result, 4) != data + 40 || little32(result, 44) != data) std::abort();
    return data / 320;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    const VXAMRDataConverter& converter = VXAMRDataConverter::sharedAMRDataConverter();

    if (const auto decoded = converter.decodeAMRToWAVE(input)) checkDecoded(*decoded);

    static const struct {
        int32_t channels;
        int32_t bits;
    } layouts[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}, {3, 16}, {1, 24}};
    if (size == 0) return 0;
    const auto& layout = layouts[bytes[0] % 6];
    const bool onTable = (layout.channels == 1 || layout.channels == 2) && (layout.bits == 8 || layout.bits == 16);
    const auto encoded = converter.encodeWAVEToAMR(input, layout.channels, layout.bits);
    if (!onTable) {
        if (encoded) std::abort();
        return 0;
    }
    if (!encoded) return 0;
    if (!startsWith(*encoded, "#!AMR\n")) std::abort();
    const size_t frameBytes = static_cast<size_t>(layout.channels) * static_cast<size_t>(layout.bits / 8) * 160;
    const size_t start = VXAMRDataConverter::pcmStart(input);
    const size_t frames = (size - start) / frameBytes;
    if (frames == 0) {
        if (encoded->size() != 6) std::abort();
        return 0;
    }
    const auto decoded = converter.decodeAMRToWAVE(*encoded);
    if (!decoded || checkDecoded(*decoded) != frames) std::abort();
    return 0;
}
