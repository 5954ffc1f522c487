/*
 * Keeps preferences as a JSON object in memory, backed by a file in each domain that has a file
 * name. The first access loads the file, reads take a copy of one value and convert it, and each
 * change goes through store(), which rewrites the whole file. One mutex per domain guards its
 * state, another the table of suites. A registered reset makes the standard domain load anew and
 * cuts the existing suites off from their files.
 */
#include "platform/base/UserDefaults.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"

namespace base {

// Both functions expect the caller to hold the mutex. Const readers can load lazily because the
// state is reached through a pointer.
struct UserDefaults::State {
    mutable std::mutex mutex;
    std::string fileName;  // empty: memory only
    bool loaded = false;
    std::string path;
    nlohmann::json values = nlohmann::json::object();

    void ensureLoaded() {
        if (loaded) return;
        // Set before the outcome is known: a missing or damaged file is not tried again until
        // reset().
        loaded = true;
        values = nlohmann::json::object();
        if (fileName.empty()) return;
        // Worked out at load time rather than in the constructor, so a load after reset() follows
        // a preferences folder that has changed.
        path = files::join(paths::preferences(), fileName);
        std::optional<std::string> content = files::read(path);
        if (!content) return;
        std::optional<nlohmann::json> parsed = parseJson(*content);
        if (parsed && parsed->is_object()) {
            values = std::move(*parsed);
            return;
        }
        // Keep the damaged file aside instead of overwriting it at the next set.
        std::string aside = path + ".corrupt";
        std::fprintf(stderr, "user defaults: %s is damaged; moved to %s and started empty\n", path.c_str(),
                     aside.c_str());
        // If the rename fails, the emptied path makes write() refuse, so the damaged file stays
        // and later changes live in memory only.
        if (std::rename(path.c_str(), aside.c_str()) != 0) path.clear();
    }

    bool write() {
        if (fileName.empty() || path.empty()) return false;
        return files::writeAtomically(path, toJsonText(values), /*ownerOnly=*/true);
    }
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
};

Registry& registry() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static Registry* instance = new Registry;
    return *instance;
}

bool isPlainFileName(const std::string& name) {
    // The longest name accepted, 200 bytes, gives 205 with ".json" and 213 with ".corrupt" added.
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    if (name == "standard") return false;  // would share the standard domain's file
    // A NUL byte would end the path early in C calls that take it, such as std::rename.
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

UserDefaults::UserDefaults(Passkey, std::string fileName) : state_(std::make_unique<State>()) {
    state_->fileName = std::move(fileName);
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    static UserDefaults* instance = [] {
        auto* created = new UserDefaults(Passkey{}, "standard.json");
        registerReset([created] {
            created->reset();
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            // Owners may still hold these suites and go on using them in memory; the next suite()
            // call with the same name creates a new object.
            for (auto& [name, defaults] : r.suites) defaults->detach();
            r.suites.clear();
        });
        return created;
    }();
    return *instance;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    standard();  // registers the reset of the suites too
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.suites.find(name);
    if (it != r.suites.end()) return it->second;
    std::string fileName;
    if (isPlainFileName(name)) {
        fileName = name + ".json";
    } else {
        std::fprintf(stderr,
                     "user defaults: a suite name that is no plain file name is kept in memory only\n");
    }
    auto created = std::make_shared<UserDefaults>(Passkey{}, std::move(fileName));
    r.suites.emplace(name, created);
    return created;
}

void UserDefaults::reset() {
    std::lock_guard lock(state_->mutex);
    state_->loaded = false;
    state_->path.clear();
    state_->values = nlohmann::json::object();
}

void UserDefaults::detach() {
    std::lock_guard lock(state_->mutex);
    state_->fileName.clear();
    state_->path.clear();
}

// Returns a copy made under the lock, so callers convert it without holding the mutex.
std::optional<nlohmann::json> UserDefaults::valueForKey(const std::string& key) const {
    std::lock_guard lock(state_->mutex);
    state_->ensureLoaded();
    auto it = state_->values.find(key);
    if (it == state_->values.end()) return std::nullopt;
    return *it;
}

void UserDefaults::store(const std::string& key, const nlohmann::json* value) {
    std::lock_guard lock(state_->mutex);
    // Loading first keeps the other keys, since write() replaces the whole file.
    state_->ensureLoaded();
    if (value && !value->is_null()) {
        state_->values[key] = *value;
    } else {
        state_->values.erase(key);
    }
    // A failed write leaves the change in memory; a domain without a file name fails silently.
    if (!state_->write() && !state_->fileName.empty())
        std::fprintf(stderr, "user defaults: %s could not be written\n", state_->path.c_str());
}

bool UserDefaults::boolForKey(const std::string& key) const {
    std::optional<nlohmann::json> value = valueForKey(key);
    return value && jsonBool(*value).value_or(false);
}

void UserDefaults::setBool(bool value, const std::string& key) {
    nlohmann::json json = value;
    store(key, &json);
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    std::optional<nlohmann::json> value = valueForKey(key);
    // A missing key and a value jsonInteger cannot convert both read as 0.
    return value ? jsonInteger(*value).value_or(0) : 0;
}

void UserDefaults::setInteger(int64_t value, const std::string& key) {
    nlohmann::json json = value;
    store(key, &json);
}

double UserDefaults::doubleForKey(const std::string& key) const {
    std::optional<nlohmann::json> value = valueForKey(key);
    return value ? jsonDouble(*value).value_or(0.0) : 0.0;
}

void UserDefaults::setDouble(double value, const std::string& key) {
    nlohmann::json json = value;
    store(key, &json);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    std::optional<nlohmann::json> value = valueForKey(key);
    // Booleans are turned into text too; arrays, objects and null give nullopt.
    if (!value || !(value->is_string() || value->is_number() || value->is_boolean())) return std::nullopt;
    return jsonValueText(*value);
}

void UserDefaults::setString(const std::optional<std::string>& value, const std::string& key) {
    if (!value) {
        store(key, nullptr);
        return;
    }
    nlohmann::json json = *value;
    store(key, &json);
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
    return valueForKey(key);
}

void UserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
    store(key, &value);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    store(key, nullptr);
}

bool UserDefaults::hasKey(const std::string& key) const {
    return valueForKey(key).has_value();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(state_->mutex);
    // The path is known only after loading, and write() refuses an empty one.
    state_->ensureLoaded();
    return state_->write();
}

}  // namespace base
