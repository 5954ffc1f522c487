#pragma once

#include <concepts>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/Files.h"
#include "platform/base/Settings.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// Points the app's settings (KQX_SETTINGS) at a file in the test's sandbox folder holding the
// given values, for the object's lifetime; the settings it replaced come back with its end,
// so overrides nest. The values replace the file of an enclosing override, not merge with it.
//
//     SettingsOverride settings(R"({"app.timeZone": "UTC"})");
//     SettingsOverride roots(nlohmann::json{{"backend.centerRoot", url}});
class SettingsOverride {
  public:
    // `json`: the text of a JSON object.
    explicit SettingsOverride(const std::string& json) {
        if (const char* outer = std::getenv("KQX_SETTINGS")) previous_ = outer;
        static int made = 0;
        const std::string path = sandboxHome() + "/settings-override-" + std::to_string(++made) + ".json";
        if (base::files::writeAtomically(path, json)) {
            setenv("KQX_SETTINGS", path.c_str(), 1);
        } else {
            ADD_FAILURE() << "cannot write " << path;
        }
        base::Settings::reload();
    }
    // Any JSON value of the tests (nlohmann::json) without naming its type here.
    template <class Json>
    requires requires(const Json& values) {
        { values.dump() } -> std::convertible_to<std::string>;
    }
    explicit SettingsOverride(const Json& values) : SettingsOverride(std::string(values.dump())) {}

    // The settings in force with `values` put over them, for an override that changes a few
    // values and keeps the rest (an override replaces the whole file).
    //
    //     SettingsOverride noCamera(SettingsOverride::mergedWith(nlohmann::json{{"device.cameraAvailable", false}}));
    template <class Json>
    [[nodiscard]] static Json mergedWith(const Json& values) {
        Json all = Json::object();
        if (const char* path = std::getenv("KQX_SETTINGS")) {
            if (auto text = base::files::read(path)) all = Json::parse(*text, nullptr, false);
            if (!all.is_object()) all = Json::object();
        }
        for (auto it = values.begin(); it != values.end(); ++it) all[it.key()] = it.value();
        return all;
    }

    ~SettingsOverride() {
        if (previous_) {
            setenv("KQX_SETTINGS", previous_->c_str(), 1);
        } else {
            unsetenv("KQX_SETTINGS");
        }
        base::Settings::reload();
    }
    SettingsOverride(const SettingsOverride&) = delete;
    SettingsOverride& operator=(const SettingsOverride&) = delete;

  private:
    std::optional<std::string> previous_;
};

}  // namespace kqx::testing
