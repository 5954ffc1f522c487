#pragma once

#include <optional>
#include <string>

namespace base {

// The app's resources (images, sounds, plists, strings tables, settings) and its version.
class Bundle {
  public:
    static Bundle& main();

    // KQX_RESOURCES when set; else the "resources" folder beside the executable; else the
    // source checkout's resources folder (development builds).
    std::string resourcePath() const;
    // resourcePath/name.type, a file or a folder (name alone when type is empty, for names that carry
    // their extension); nullopt when there is no such file, or when the name is absolute
    // or climbs out of the resources with "..".
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type = "") const;

    // The text under key in the strings table "<table>.strings.json" of the resources (a flat
    // JSON object of texts); the key itself when the table, the key or a text value is missing.
    // Tables are read once and kept; thread-safe.
    std::string localizedStringForKey(const std::string& key, const std::string& table) const;

    // The settings "app.shortVersion", "app.build" and "app.identifier".
    std::string shortVersion() const;
    std::string build() const;
    std::string identifier() const;

  private:
    Bundle() = default;
};

}  // namespace base
