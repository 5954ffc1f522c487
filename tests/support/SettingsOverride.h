#pragma once

#include <cstdlib>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"

namespace kqx::testing {

// Points KQX_SETTINGS at a file of the test's sandbox holding json for the object's lifetime.
class SettingsFileOverride {
  public:
    explicit SettingsFileOverride(const std::string& json) {
        const std::string path = base::files::join(base::paths::home(), "override-settings.json");
        if (base::files::writeAtomically(path, json)) setenv("KQX_SETTINGS", path.c_str(), 1);
        base::Settings::reload();
    }
    ~SettingsFileOverride() {
        unsetenv("KQX_SETTINGS");
        base::Settings::reload();
    }
    SettingsFileOverride(const SettingsFileOverride&) = delete;
    SettingsFileOverride& operator=(const SettingsFileOverride&) = delete;
};

}  // namespace kqx::testing
