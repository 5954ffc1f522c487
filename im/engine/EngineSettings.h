#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vexaro {

// Process-wide engine settings: the 8-byte mask applied to every packet body (shared with
// the messaging server). Safe to read from any thread. base::resetForTests() restores the
// default.
class EngineSettings {
  public:
    using BodyMask = std::array<uint8_t, 8>;

    // The settings key of the body mask: 16 hexadecimal digits.
    static constexpr std::string_view kBodyMaskKey = "vexaro.bodyMask";
    static constexpr BodyMask kDefaultBodyMask = {0x5A, 0x3C, 0x96, 0xE1, 0x2B, 0x7D, 0xC4, 0x18};

    // Read from the settings on first use; a malformed setting is reported on stderr and
    // the default is used.
    [[nodiscard]] static BodyMask GetBodyMask();
    static void SetBodyMask(const BodyMask& mask);

    // Exactly 16 hexadecimal digits (either case), else nullopt.
    [[nodiscard]] static std::optional<BodyMask> ParseBodyMask(std::string_view hex);
};

}  // namespace Vexaro
