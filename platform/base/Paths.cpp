#include "platform/base/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace base::paths {
namespace {

constexpr mode_t kOwnerOnly = 0700;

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

// The home's parents are made as any folder; the home and the folders below it, which hold
// the account, the messages and the caches, are the user's alone. Folders that exist keep
// their mode.
std::string ensured(const std::string& below = {}) {
    const std::string root = rootFolder();
    std::filesystem::path folder = std::filesystem::path(root).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    ::mkdir(folder.c_str(), kOwnerOnly);
    for (const auto& name : std::filesystem::path(below).relative_path()) {
        folder /= name;
        ::mkdir(folder.c_str(), kOwnerOnly);
    }
    return root + below;
}

}  // namespace

std::string home() {
    return ensured();
}
std::string documents() {
    return ensured("/Documents");
}
std::string caches() {
    return ensured("/Library/Caches");
}
std::string preferences() {
    return ensured("/Library/Preferences");
}
std::string tmp() {
    return ensured("/tmp");
}

std::string named(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    const std::string root = home();
    if (path.empty()) return root;
    return root.back() == '/' ? root + path : root + "/" + path;
}

}  // namespace base::paths
