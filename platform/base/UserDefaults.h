#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace base {

// Preferences kept as one JSON file per domain under paths::preferences(): the standard
// domain in "standard.json", a suite (named by a user id) in "<name>.json". Every set
// writes the file at once (atomically, owner-only). Thread-safe. Reads convert as the
// phone does: the text "1" is true for boolForKey, a number read by stringForKey gives
// its text, and so on.
class UserDefaults {
    struct Passkey {};

  public:
    static UserDefaults& standard();
    // The same object for the same name while the process runs. A name that is not a
    // plain file name ("/", "..", empty, "standard") gets a domain kept in memory only.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);

    bool boolForKey(const std::string& key) const;
    void setBool(bool value, const std::string& key);
    int64_t integerForKey(const std::string& key) const;
    void setInteger(int64_t value, const std::string& key);
    double doubleForKey(const std::string& key) const;
    void setDouble(double value, const std::string& key);
    // Texts, and numbers as their text; nullopt for anything else or when missing.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // nullopt removes the key.
    void setString(const std::optional<std::string>& value, const std::string& key);
    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // A null value removes the key.
    void setObject(const nlohmann::json& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    bool hasKey(const std::string& key) const;
    // Writes the domain's file; false when it cannot be written (or is memory only).
    bool synchronize();

    UserDefaults(Passkey, std::string fileName);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

  private:
    struct State;
    std::optional<nlohmann::json> valueForKey(const std::string& key) const;
    void store(const std::string& key, const nlohmann::json* value);
    // Forgets values and file; the next access loads again from the current sandbox.
    void reset();
    // Keeps the values in memory but never writes again (a domain dropped by a reset).
    void detach();
    std::unique_ptr<State> state_;
};

}  // namespace base
