#pragma once

// Keyed archives of records declared with BOOST_DESCRIBE_STRUCT: every field that has a
// value is stored under its name with its type (text, int32, int64, double, bool, nested
// record, array, JSON), absent optionals are not stored, and reading sets exactly the
// fields found. Files are written atomically and owner-only (0600). A missing, corrupt or
// wrong-shaped file reads as nullopt; nothing here throws. Include from .cpp files only.
// Objects kept with their class names (contents inside messages): ObjectArchive.h.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/RecordMapper.h"

namespace base::archive {

namespace detail {

// The archive document around a typed root value.
[[nodiscard]] bool writeDocument(const nlohmann::json& root, const std::string& path);
std::string documentText(const nlohmann::json& root);
std::optional<nlohmann::json> readDocument(const std::string& path);
std::optional<nlohmann::json> documentRoot(std::string_view text);

// A typed value is a one-key object: {"int32": 5}, {"string": "a"}, {"record": {...}}.
inline nlohmann::json tagged(const char* type, nlohmann::json value) {
    nlohmann::json object = nlohmann::json::object();
    object[type] = std::move(value);
    return object;
}

inline const nlohmann::json* untag(const nlohmann::json& typed, const char* type) {
    if (!typed.is_object() || typed.size() != 1) return nullptr;
    auto it = typed.find(type);
    return it == typed.end() ? nullptr : &*it;
}

// Either integer width reads back into either field when the value fits.
template <class F>
bool decodeInteger(const nlohmann::json& typed, F& field) {
    const nlohmann::json* number = untag(typed, "int32");
    if (!number) number = untag(typed, "int64");
    if (!number || !number->is_number_integer()) return false;
    if (number->is_number_unsigned()) {
        uint64_t value = number->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<F>::max())) return false;
        field = static_cast<F>(value);
        return true;
    }
    int64_t value = number->get<int64_t>();
    if constexpr (std::is_signed_v<F>) {
        if (value < std::numeric_limits<F>::min() || value > std::numeric_limits<F>::max()) return false;
    } else {
        if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<F>::max()) return false;
    }
    field = static_cast<F>(value);
    return true;
}

template <class F>
nlohmann::json encode(const F& field);
template <class F>
bool decode(const nlohmann::json& typed, F& field);

template <class T>
nlohmann::json encodeRecord(const T& record) {
    nlohmann::json fields = nlohmann::json::object();
    boost::mp11::mp_for_each<mapper_detail::Members<T>>([&](auto member) {
        const auto& value = record.*member.pointer;
        if constexpr (mapper_detail::IsOptional<std::decay_t<decltype(value)>>::value) {
            if (!value) return;
            fields[member.name] = encode(*value);
        } else {
            fields[member.name] = encode(value);
        }
    });
    return tagged("record", std::move(fields));
}

template <class T>
bool decodeRecord(const nlohmann::json& typed, T& record) {
    const nlohmann::json* fields = untag(typed, "record");
    if (!fields || !fields->is_object()) return false;
    bool ok = true;
    boost::mp11::mp_for_each<mapper_detail::Members<T>>([&](auto member) {
        if (!ok) return;
        auto it = fields->find(member.name);
        if (it == fields->end()) return;
        auto& value = record.*member.pointer;
        if constexpr (mapper_detail::IsOptional<std::decay_t<decltype(value)>>::value) {
            typename std::decay_t<decltype(value)>::value_type inner{};
            ok = decode(*it, inner);
            if (ok) value = std::move(inner);
        } else {
            ok = decode(*it, value);
        }
    });
    return ok;
}

template <class F>
nlohmann::json encode(const F& field) {
    if constexpr (std::is_same_v<F, std::string>) {
        return tagged("string", field);
    } else if constexpr (std::is_same_v<F, bool>) {
        return tagged("bool", field);
    } else if constexpr (std::is_integral_v<F>) {
        const char* type = sizeof(F) <= 4 && std::is_signed_v<F> ? "int32" : "int64";
        // Unsigned values keep their value above the signed range instead of wrapping negative.
        if constexpr (std::is_unsigned_v<F>) return tagged(type, static_cast<uint64_t>(field));
        return tagged(type, static_cast<int64_t>(field));
    } else if constexpr (std::is_floating_point_v<F>) {
        // JSON has no NaN or infinities; they are kept as text.
        if (std::isnan(field)) return tagged("double", "nan");
        if (std::isinf(field)) return tagged("double", field > 0 ? "inf" : "-inf");
        return tagged("double", static_cast<double>(field));
    } else if constexpr (std::is_same_v<F, nlohmann::json>) {
        return tagged("json", field);
    } else if constexpr (mapper_detail::IsOptional<F>::value) {
        // An optional inside an array: absence is kept as {"none": null}.
        return field ? encode(*field) : tagged("none", nullptr);
    } else if constexpr (mapper_detail::IsVector<F>::value) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : field) items.push_back(encode(item));
        return tagged("array", std::move(items));
    } else {
        static_assert(mapper_detail::isRecord<F>, "field type not supported by keyed archives");
        return encodeRecord(field);
    }
}

template <class F>
bool decode(const nlohmann::json& typed, F& field) {
    if constexpr (std::is_same_v<F, std::string>) {
        const nlohmann::json* text = untag(typed, "string");
        if (!text || !text->is_string()) return false;
        field = text->get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<F, bool>) {
        const nlohmann::json* flag = untag(typed, "bool");
        if (!flag || !flag->is_boolean()) return false;
        field = flag->get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<F>) {
        return decodeInteger(typed, field);
    } else if constexpr (std::is_floating_point_v<F>) {
        if (untag(typed, "int32") || untag(typed, "int64")) {
            int64_t number = 0;
            if (!decodeInteger(typed, number)) return false;
            field = static_cast<F>(number);
            return true;
        }
        const nlohmann::json* number = untag(typed, "double");
        if (!number) return false;
        if (number->is_number()) {
            field = static_cast<F>(number->get<double>());
            return true;
        }
        if (!number->is_string()) return false;
        const auto& text = number->get_ref<const std::string&>();
        if (text == "nan")
            field = std::numeric_limits<F>::quiet_NaN();
        else if (text == "inf")
            field = std::numeric_limits<F>::infinity();
        else if (text == "-inf")
            field = -std::numeric_limits<F>::infinity();
        else
            return false;
        return true;
    } else if constexpr (std::is_same_v<F, nlohmann::json>) {
        const nlohmann::json* value = untag(typed, "json");
        if (!value) return false;
        field = *value;
        return true;
    } else if constexpr (mapper_detail::IsOptional<F>::value) {
        if (untag(typed, "none")) {
            field.reset();
            return true;
        }
        typename F::value_type inner{};
        if (!decode(typed, inner)) return false;
        field = std::move(inner);
        return true;
    } else if constexpr (mapper_detail::IsVector<F>::value) {
        const nlohmann::json* items = untag(typed, "array");
        if (!items || !items->is_array()) return false;
        F out;
        out.reserve(items->size());
        for (const auto& element : *items) {
            typename F::value_type item{};
            if (!decode(element, item)) return false;
            out.push_back(std::move(item));
        }
        field = std::move(out);
        return true;
    } else {
        static_assert(mapper_detail::isRecord<F>, "field type not supported by keyed archives");
        return decodeRecord(typed, field);
    }
}

template <class T>
std::optional<T> decodeRoot(const std::optional<nlohmann::json>& root) {
    if (!root) return std::nullopt;
    T value{};
    try {
        if (!decode(*root, value)) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return value;
}

}  // namespace detail

// Replaces the file at path with the archive of value: a described record, or a vector
// of them (or of any supported field type).
template <class T>
[[nodiscard]] bool archiveRootObject(const T& value, const std::string& path) {
    return detail::writeDocument(detail::encode(value), path);
}

// The value archived at path, or nullopt when the file is missing, corrupt or holds
// something of another shape. T may be a vector of records.
template <class T>
std::optional<T> unarchiveObjectWithFile(const std::string& path) {
    return detail::decodeRoot<T>(detail::readDocument(path));
}

// The same from the bytes of an archive file.
template <class T>
std::optional<T> unarchiveObjectFromData(std::string_view data) {
    return detail::decodeRoot<T>(detail::documentRoot(data));
}

template <class T>
[[nodiscard]] bool archiveRecords(const std::vector<T>& records, const std::string& path) {
    return archiveRootObject(records, path);
}

template <class T>
std::optional<std::vector<T>> unarchiveRecords(const std::string& path) {
    return unarchiveObjectWithFile<std::vector<T>>(path);
}

}  // namespace base::archive
