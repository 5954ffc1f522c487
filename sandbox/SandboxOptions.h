#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// The command line of kqx-sandbox:
//   --data DIR   demo data folder (default: the checkout's sandbox/data)
//   --port N     port on 127.0.0.1, 0 = any free port (default 18080, the port of the default
//                service roots in the app's settings)
//   --key K      transport cipher key (default: "backend.cipherKey" of the settings file,
//                else "quorvale")
// and the environment's KQX_DEMO_HOUR, the demo's hour that the app reads too (demoHourShift).
struct SandboxOptions {
    std::string dataFolder;
    int port = 18080;
    std::string cipherKey;
    bool help = false;
    // How far the services' wall clock runs ahead of the machine's for the demo's hour (negative:
    // behind); 0 without one.
    int64_t clockShift = 0;

    // nullopt with `error` set for an unknown option, a missing or bad value.
    [[nodiscard]] static std::optional<SandboxOptions> parse(const std::vector<std::string>& arguments,
                                                             std::string& error);
    [[nodiscard]] static std::string usage();

    // The settings file the app reads: $KQX_SETTINGS, else the checkout's resources/settings.json.
    [[nodiscard]] static std::string settingsPath();
    // "backend.cipherKey" of a settings file (as a dotted key or nested), nullopt when the file
    // or the key cannot be read.
    [[nodiscard]] static std::optional<std::string> cipherKeyFromSettings(const std::string& path);
    // "vexaro.appKey" of a settings file, the messaging app key the voice-call server accepts.
    [[nodiscard]] static std::optional<std::string> appKeyFromSettings(const std::string& path);
};

}  // namespace sandbox
