#include "platform/base/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace base::paths {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string userHome() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string rootFolder() {
    std::string root = environment("KQX_HOME");
    if (!root.empty()) return root;
    // Relative XDG values are invalid by that convention and are ignored.
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty() && data.front() == '/') return data + "/kqx";
    return userHome() + "/.local/share/kqx";
}

std::string ensured(std::string folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace

std::string home() {
    return ensured(rootFolder());
}
std::string documents() {
    return ensured(rootFolder() + "/Documents");
}
std::string caches() {
    return ensured(rootFolder() + "/Library/Caches");
}
std::string preferences() {
    return ensured(rootFolder() + "/Library/Preferences");
}
std::string tmp() {
    return ensured(rootFolder() + "/tmp");
}

}  // namespace base::paths
