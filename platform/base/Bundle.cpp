#include "platform/base/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/base/Settings.h"

namespace base {
namespace fs = std::filesystem;
namespace {

std::string besideExecutable() {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path folder = executable.parent_path() / "resources";
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

bool climbsOut(const fs::path& relative) {
    if (relative.is_absolute()) return true;
    for (const auto& part : relative)
        if (part == "..") return true;
    return false;
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle;
    return *bundle;
}

std::string Bundle::resourcePath() const {
    const char* configured = std::getenv("KQX_RESOURCES");
    if (configured && *configured) return configured;
    std::string installed = besideExecutable();
    if (!installed.empty()) return installed;
#ifdef KQX_SOURCE_RESOURCES
    return KQX_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty()) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    if (climbsOut(fs::path(file))) return std::nullopt;
    fs::path path = fs::path(resourcePath()) / file;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    return path.string();
}

std::string Bundle::shortVersion() const {
    return Settings::string("app.shortVersion");
}
std::string Bundle::build() const {
    return Settings::string("app.build");
}
std::string Bundle::identifier() const {
    return Settings::string("app.identifier");
}

}  // namespace base
