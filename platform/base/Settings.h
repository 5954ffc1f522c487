#pragma once

#include <string>

namespace base {

// Values the app would otherwise compile in (service roots, keys, visitor accounts, web
// addresses): the flat object of dotted keys in resources/settings.json, merged with the
// JSON file named by KQX_SETTINGS, whose keys win. Loaded on first use, thread-safe,
// reloaded by base::resetForTests(). Values may be secrets: they are never logged.
class Settings {
  public:
    // Strings as they are, numbers and booleans as text; fallback when missing or null.
    static std::string string(const std::string& key, const std::string& fallback = {});
    // Numbers, booleans (1/0) and numeric texts; fallback when missing, null or not numeric.
    static double number(const std::string& key, double fallback = 0);
    // Booleans, numbers (not 0), "true"/"false", "yes"/"no", "1"/"0"; else fallback.
    static bool boolean(const std::string& key, bool fallback = false);
    // Reads the files again at the next use.
    static void reload();
};

}  // namespace base
