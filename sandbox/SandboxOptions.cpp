/*
 * Turns the command line, the environment and a JSON settings file into the options the sandbox
 * starts with. Parsing walks the arguments first, then applies the clock variable, and settles the
 * cipher key last, since only then is it known whether the command line gave one. The first
 * problem met ends parsing with an empty result and a message in `error`. The settings lookups can
 * also be called on their own, and treat an unreadable or malformed file as a missing setting.
 */
#include "sandbox/SandboxOptions.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sandbox/Clock.h"

#ifndef KQX_SANDBOX_DATA_DIR
// Must stay a string literal when the build overrides it, because usage() joins it to its
// neighbours at compile time.
#define KQX_SANDBOX_DATA_DIR "sandbox/data"
#endif
#ifndef KQX_DEFAULT_SETTINGS_FILE
#define KQX_DEFAULT_SETTINGS_FILE "resources/settings.json"
#endif

namespace sandbox {
namespace {

constexpr const char* kDefaultCipherKey = "quorvale";

std::optional<int> parsePort(const std::string& text) {
    int port = -1;
    // from_chars skips no leading spaces and reports overflow through ec. Comparing `end` with the
    // end of the text rejects trailing characters: "80x" stops at the x and fails, while "-1"
    // parses and falls to the range check.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

}  // namespace

std::optional<SandboxOptions> SandboxOptions::parse(const std::vector<std::string>& arguments,
                                                    std::string& error) {
    SandboxOptions options;
    options.dataFolder = KQX_SANDBOX_DATA_DIR;
    // Stays unset until --key appears, so an explicit empty value still counts as given and fails
    // the length check instead of falling back to the settings.
    std::optional<std::string> key;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            // Help does not stop the parsing: a later bad argument or a short key still returns an
            // error.
            options.help = true;
            continue;
        }
        if (name != "--data" && name != "--port" && name != "--key") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like, so "--data --port" names a folder
        // "--port". A repeated option keeps its last value.
        const std::string& value = arguments[++i];
        if (name == "--data") {
            if (value.empty()) {
                error = "--data needs a folder";
                return std::nullopt;
            }
            options.dataFolder = value;
        } else if (name == "--port") {
            auto port = parsePort(value);
            if (!port) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = *port;
        } else {
            key = value;
        }
    }
    if (const char* hour = std::getenv("KQX_DEMO_HOUR"); hour && *hour) {
        const auto shift = demoHourShift(hour, machineMillis());
        if (!shift) {
            error = "KQX_DEMO_HOUR must be a time of day, HH:MM (or HH:MM@seconds since 1970)";
            return std::nullopt;
        }
        options.clockShift = *shift;
    }
    if (!key) key = cipherKeyFromSettings(settingsPath());
    options.cipherKey = key.value_or(kDefaultCipherKey);
    // Applies to whichever source won: a short key in the settings is an error, not a reason to
    // use the default.
    if (options.cipherKey.size() < 8) {
        // Never echo the key itself: it is the transport secret.
        error = "the cipher key must have at least 8 bytes";
        return std::nullopt;
    }
    return options;
}

std::string SandboxOptions::usage() {
    return "usage: kqx-sandbox [--data DIR] [--port N] [--key K]\n"
           "  --data DIR  demo data folder (default " KQX_SANDBOX_DATA_DIR
           ")\n"
           "  --port N    port on 127.0.0.1, 0 for any free port (default 18080)\n"
           "  --key K     transport cipher key (default: backend.cipherKey of the settings file)\n"
           "KQX_DEMO_HOUR=HH:MM starts the services' clock at that time of today (China Standard Time)\n";
}

std::string SandboxOptions::settingsPath() {
    if (const char* path = std::getenv("KQX_SETTINGS"); path && *path) return path;
    return KQX_DEFAULT_SETTINGS_FILE;
}

namespace {

// A text setting of the file, as a dotted key ("backend.cipherKey") or nested.
std::optional<std::string> textFromSettingsFile(const std::string& path, const std::string& group,
                                                const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value, which the is_object test below
    // turns away.
    const auto settings = nlohmann::json::parse(text.str(), nullptr, false);
    if (!settings.is_object()) return std::nullopt;
    // The dotted form wins over the nested one; if its value is not a string, the nested form is
    // still tried.
    if (auto it = settings.find(group + "." + key); it != settings.end() && it->is_string()) {
        return it->get<std::string>();
    }
    if (auto nested = settings.find(group); nested != settings.end() && nested->is_object()) {
        if (auto it = nested->find(key); it != nested->end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SandboxOptions::cipherKeyFromSettings(const std::string& path) {
    return textFromSettingsFile(path, "backend", "cipherKey");
}

std::optional<std::string> SandboxOptions::appKeyFromSettings(const std::string& path) {
    return textFromSettingsFile(path, "vexaro", "appKey");
}

}  // namespace sandbox
