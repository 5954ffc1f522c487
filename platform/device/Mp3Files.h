#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/PcmFiles.h"

namespace device::mp3 {

// Whether the bytes begin as an MP3 file does: an ID3v2 tag or an MPEG audio frame header.
[[nodiscard]] bool looksLikeMp3(std::string_view file);

// Decodes an MPEG audio file (layers I to III) into 16-bit PCM at its own rate and channel
// count. nullopt, with the reason in *why, for data that holds no decodable frame, or whose
// sound would last longer than kMaxSeconds (a file of that size is no ring or effect, and
// its samples would take far more memory than the file).
inline constexpr double kMaxSeconds = 300;
[[nodiscard]] std::optional<pcm::Clip> read(std::string_view file, std::string* why = nullptr);

}  // namespace device::mp3
