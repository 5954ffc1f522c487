/*
 * Stores string values under a service and an account in one JSON file, and keeps a device UUID in
 * the user defaults. Each Keychain method takes the process-wide lock, parses the whole file and
 * looks the entry up; the changing methods then write the whole object back. No entries are cached
 * between calls. vendorIdentifier has a lock of its own and does not touch the keychain file.
 */
#include "platform/device/Keychain.h"

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"

namespace device {
namespace {

// One lock for every read-modify-write of the file within the process.
std::mutex& keychainMutex() {
    // Allocated and never deleted, so that the lock still exists for calls made while static
    // objects are destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::string keychainFolder() {
    return base::files::join(base::paths::home(), "Library/Keychain");
}
std::string keychainPath() {
    return base::files::join(keychainFolder(), "keychain.json");
}

// {service: {account: value}}. A missing file is an empty keychain; a damaged one is
// nullopt (reads find nothing in it).
std::optional<nlohmann::json> load() {
    // Takes no lock: the public methods already hold keychainMutex(), which one thread may not
    // lock twice.
    std::optional<std::string> content = base::files::read(keychainPath());
    if (!content) return nlohmann::json::object();
    std::optional<nlohmann::json> entries = base::parseJson(*content);
    if (!entries || !entries->is_object()) return std::nullopt;
    return entries;
}

// For writing: a damaged file is moved aside rather than lost, and writing starts afresh.
nlohmann::json loadForWriting() {
    if (std::optional<nlohmann::json> entries = load()) return *entries;
    std::string path = keychainPath();
    std::string aside = path + ".corrupt";
    std::fprintf(stderr, "keychain: %s is damaged; moved to %s\n", path.c_str(), aside.c_str());
    std::rename(path.c_str(), aside.c_str());
    return nlohmann::json::object();
}

bool save(const nlohmann::json& entries) {
    // The folder may not exist before the first write.
    if (!base::files::createDirectories(keychainFolder())) return false;
    return base::files::writeAtomically(keychainPath(), base::toJsonText(entries), /*ownerOnly=*/true);
}

// The pointer leads into entries, so it holds only while entries lives and is not changed. A value
// that is not a string counts as absent.
const nlohmann::json* find(const nlohmann::json& entries, const std::string& service,
                           const std::string& account) {
    auto byService = entries.find(service);
    if (byService == entries.end() || !byService->is_object()) return nullptr;
    auto entry = byService->find(account);
    if (entry == byService->end() || !entry->is_string()) return nullptr;
    return &*entry;
}

// Accepts 32 upper-case hex digits grouped 8-4-4-4-12; the four dashes then fall at 8, 13, 18 and
// 23. Lower-case digits are refused.
bool isUuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> Keychain::read(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    std::optional<nlohmann::json> entries = load();
    if (!entries) return std::nullopt;
    const nlohmann::json* entry = find(*entries, service, account);
    if (!entry) return std::nullopt;
    return entry->get<std::string>();
}

bool Keychain::addIfAbsent(const std::string& service, const std::string& account, const std::string& value) {
    std::lock_guard lock(keychainMutex());
    nlohmann::json entries = loadForWriting();
    if (find(entries, service, account)) return false;
    // operator[] adds a null for a service that is not there, so this one test covers both a new
    // service and one that holds something other than an object.
    if (!entries[service].is_object()) entries[service] = nlohmann::json::object();
    entries[service][account] = value;
    return save(entries);
}

bool Keychain::set(const std::string& service, const std::string& account, const std::string& value) {
    std::lock_guard lock(keychainMutex());
    nlohmann::json entries = loadForWriting();
    if (!entries[service].is_object()) entries[service] = nlohmann::json::object();
    entries[service][account] = value;
    return save(entries);
}

bool Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    // Uses load() rather than loadForWriting(), so a damaged file stays where it is: it has no
    // entry to remove.
    std::optional<nlohmann::json> entries = load();
    if (!entries || !find(*entries, service, account)) return false;
    (*entries)[service].erase(account);
    // A service goes with its last account: {"a": {"b": "x"}} becomes {} and not {"a": {}}.
    if ((*entries)[service].empty()) entries->erase(service);
    return save(*entries);
}

std::string vendorIdentifier() {
    static std::mutex* mutex = new std::mutex;
    // Held from the lookup to the store, so that two first callers cannot make and return
    // different identifiers.
    std::lock_guard lock(*mutex);
    constexpr const char* kKey = "device.vendorIdentifier";
    base::UserDefaults& defaults = base::UserDefaults::standard();
    std::optional<std::string> stored = defaults.stringForKey(kKey);
    if (stored && isUuidText(*stored)) return *stored;
    std::string made = base::crypto::uuidString();
    defaults.setString(made, kKey);
    return made;
}

}  // namespace device
