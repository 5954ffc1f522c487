/*
 * Answers typed lookups of configuration values from one JSON object held in memory. The first
 * lookup loads that object from the bundled defaults and lays the override file's keys over it;
 * later ones reuse it until reload() drops it. string(), number() and boolean() each get a copy
 * through lookup() and convert it, giving the caller's fallback where the value does not fit. One
 * mutex guards the object.
 */
#include "platform/base/Settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"

namespace base {
namespace {

struct State {
    std::mutex mutex;
    std::optional<nlohmann::json> values;
};

State& state() {
    static State* instance = [] {
        auto* created = new State;
        // Registered once, on first use. The hook calls state() through reload(), so it must not
        // run before this initializer has finished.
        registerReset([] { Settings::reload(); });
        return created;
    }();
    return *instance;
}

// Only the path and what went wrong are told, never the content: it may hold keys.
std::optional<nlohmann::json> readObject(const std::string& path, const char* role) {
    std::optional<std::string> content = files::read(path);
    if (!content) {
        std::fprintf(stderr, "settings: the %s file %s cannot be read; it is ignored\n", role, path.c_str());
        return std::nullopt;
    }
    std::optional<nlohmann::json> object = parseJson(*content);
    if (!object || !object->is_object()) {
        std::fprintf(stderr, "settings: the %s file %s is not a JSON object; it is ignored\n", role,
                     path.c_str());
        return std::nullopt;
    }
    return object;
}

nlohmann::json load() {
    // Starting from an empty object means that a failed read still gives a usable result, which
    // lookup() keeps: the files are not tried again until reload().
    nlohmann::json values = nlohmann::json::object();
    if (auto path = Bundle::main().pathForResource("settings", "json")) {
        if (auto defaults = readObject(*path, "default settings")) values = std::move(*defaults);
    } else {
        std::fprintf(stderr, "settings: no settings.json among the resources; built-in fallbacks are used\n");
    }
    const char* overridePath = std::getenv("KQX_SETTINGS");
    if (overridePath && *overridePath) {
        if (auto overrides = readObject(overridePath, "KQX_SETTINGS")) {
            // The merge is shallow: a nested object in the override replaces the default one
            // whole. A null override also replaces the default, so lookup() then finds nothing and
            // the caller's fallback applies.
            for (auto& [key, value] : overrides->items()) values[key] = value;
        } else {
            std::fprintf(stderr, "settings: using the default settings\n");
        }
    }
    return values;
}

// A copy of the value under key, nullopt when missing or null.
std::optional<nlohmann::json> lookup(const std::string& key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Loading happens under the lock, so threads arriving together load once. load() must not call
    // lookup(), since the mutex is not recursive.
    if (!s.values) s.values = load();
    auto it = s.values->find(key);
    if (it == s.values->end() || it->is_null()) return std::nullopt;
    // Returned by value because reload() may destroy the object as soon as the lock is released.
    return *it;
}

}  // namespace

std::string Settings::string(const std::string& key, const std::string& fallback) {
    std::optional<nlohmann::json> value = lookup(key);
    if (!value || value->is_object() || value->is_array()) return fallback;
    return jsonValueText(*value);
}

double Settings::number(const std::string& key, double fallback) {
    std::optional<nlohmann::json> value = lookup(key);
    if (!value) return fallback;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        const std::string& textValue = value->get_ref<const std::string&>();
        std::string trimmed = text::trimWhitespaceAndNewlines(textValue);
        if (trimmed.empty()) return fallback;
        // The whole text must be the number, read independently of the C locale.
        const char* begin = trimmed.c_str() + (trimmed.front() == '+' ? 1 : 0);
        const char* end = trimmed.c_str() + trimmed.size();
        double parsed = 0;
        auto [stop, error] = std::from_chars(begin, end, parsed);
        // "12.5" gives 12.5, while "12.5px" stops early and "1e999" is out of range, so both give
        // the fallback.
        if (error == std::errc() && stop == end) return parsed;
    }
    return fallback;
}

bool Settings::boolean(const std::string& key, bool fallback) {
    std::optional<nlohmann::json> value = lookup(key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        std::string word =
            text::toLower(text::trimWhitespaceAndNewlines(value->get_ref<const std::string&>()));
        // Only these words count: the text "2" gives the fallback, though the number 2 is true.
        if (word == "true" || word == "yes" || word == "1") return true;
        if (word == "false" || word == "no" || word == "0") return false;
    }
    return fallback;
}

void Settings::reload() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Only empties the cache; the next lookup() does the reading.
    s.values.reset();
}

}  // namespace base
