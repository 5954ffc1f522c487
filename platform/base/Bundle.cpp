/*
 * Finds the app's resources on disk and looks up localized texts in JSON tables. The resource
 * folder is worked out again on each path request, whereas a strings table is read at its first
 * lookup and then served from a cache shared under a lock until a reset empties it. The version
 * texts come straight from Settings.
 */
#include "platform/base/Bundle.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/Reset.h"
#include "platform/base/Settings.h"

namespace base {
namespace fs = std::filesystem;
namespace {

// An empty result means that there is no such folder or that the link could not be read;
// resourcePath then goes on to its next choice.
std::string besideExecutable() {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path folder = executable.parent_path() / "resources";
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

// Compares whole path parts: "a/../b" is refused although it would stay inside, while "a..b"
// passes.
bool climbsOut(const fs::path& relative) {
    if (relative.is_absolute()) return true;
    for (const auto& part : relative)
        if (part == "..") return true;
    return false;
}

using StringsTable = std::map<std::string, std::string>;

StringsTable readStringsTable(const std::optional<std::string>& path) {
    StringsTable table;
    if (!path) return table;
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text parses to a discarded value, which is not an object and
    // so takes the branch below.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        std::fprintf(stderr, "Bundle: strings table %s is not a JSON object\n", path->c_str());
        return table;
    }
    for (const auto& [key, value] : json.items())
        if (value.is_string()) table[key] = value.get<std::string>();
    return table;
}

struct StringsTables {
    std::mutex lock;
    std::map<std::string, StringsTable> tables;  // protected by lock
};

StringsTables& stringsTables() {
    static StringsTables* tables = [] {
        auto* made = new StringsTables;
        // After a reset the next lookup reads the files again. The lock is needed because other
        // threads may be looking up texts.
        registerReset([made] {
            std::lock_guard<std::mutex> guard(made->lock);
            made->tables.clear();
        });
        return made;
    }();
    return *tables;
}

}  // namespace

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& table) const {
    auto& tables = stringsTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    auto found = tables.tables.find(table);
    // The file is read under the lock, so two threads cannot load one table twice. A missing file
    // is kept as an empty table, so adding it later has no effect until the reset.
    if (found == tables.tables.end())
        found = tables.tables.emplace(table, readStringsTable(pathForResource(table + ".strings", "json"))).first;
    auto text = found->second.find(key);
    return text == found->second.end() ? key : text->second;
}

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle;
    return *bundle;
}

std::string Bundle::resourcePath() const {
    const char* configured = std::getenv("KQX_RESOURCES");
    // A variable that is set but empty counts as not set.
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
    // Table "Kit" is requested as "Kit.strings" with type "json" and becomes "Kit.strings.json".
    std::string file = type.empty() ? name : name + "." + type;
    // This must come before the join, because joining an absolute path with / would discard the
    // resource folder.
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
