#pragma once

// The one mapper between JSON objects and records declared with BOOST_DESCRIBE_STRUCT.
// Keys match field names exactly (or a record's own aliases); fields are assigned in
// declaration order, because some records read one field while another is set. Include
// this only from .cpp files: it brings in nlohmann/json and Boost.Describe.
//
// Conversions, as the phone's mapper makes them:
// - text field: strings as they are ("True" stays "True"), numbers as their text
//   (integers without ".0"), booleans "1"/"0", null "" (an optional text becomes
//   present and empty); arrays and objects leave the field alone.
// - integer, double and bool fields: numbers, booleans and numeric texts convert (see
//   jsonInteger, jsonDouble, jsonBool); null leaves the field alone.
// - nested records from objects, vectors from arrays (elements that do not fit are
//   skipped), nlohmann::json fields take the value as it is.
// - a missing key leaves the field alone (an optional stays absent); unknown keys are
//   ignored.
//
// Setters with effects: a record may declare
//   void kqx_did_assign(std::string_view fieldName)
// which the mapper calls right after each field it assigned, in declaration order, so that a
// record computing one field from others sees them in the order it declared them.
//
// Aliases: a record may declare
//   static std::vector<std::pair<std::string_view, std::string_view>> kqx_key_aliases()
// returning {json key, field name} pairs; such a field is read from and written to its
// JSON key instead of its own name.

#include <boost/describe.hpp>
#include <boost/mp11/algorithm.hpp>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

namespace base {

namespace mapper_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
inline constexpr bool isRecord = boost::describe::has_describe_members<T>::value;

template <class T>
concept HasKeyAliases = requires {
    T::kqx_key_aliases();
};

template <class T>
using Members =
    boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;

template <class T>
concept HasAssignHook = requires(T& record, std::string_view name) {
    record.kqx_did_assign(name);
};

template <class T>
std::string jsonKeyFor(std::string_view fieldName) {
    if constexpr (HasKeyAliases<T>) {
        for (const auto& [jsonKey, field] : T::kqx_key_aliases())
            if (field == fieldName) return std::string(jsonKey);
    }
    return std::string(fieldName);
}

template <class F>
bool assign(F& field, const nlohmann::json& value);

template <class T>
void fill(T& record, const nlohmann::json& object) {
    boost::mp11::mp_for_each<Members<T>>([&](auto member) {
        auto it = object.find(jsonKeyFor<T>(member.name));
        if (it == object.end() || !assign(record.*member.pointer, *it)) return;
        if constexpr (HasAssignHook<T>) record.kqx_did_assign(member.name);
    });
}

// Returns whether the value fitted the field (and was assigned).
template <class F>
bool assign(F& field, const nlohmann::json& value) {
    if constexpr (std::is_same_v<F, std::string>) {
        if (value.is_array() || value.is_object()) return false;
        field = jsonValueText(value);
        return true;
    } else if constexpr (std::is_same_v<F, nlohmann::json>) {
        field = value;
        return true;
    } else if constexpr (std::is_same_v<F, bool>) {
        std::optional<bool> flag = jsonBool(value);
        if (flag) field = *flag;
        return flag.has_value();
    } else if constexpr (std::is_integral_v<F>) {
        std::optional<int64_t> number = jsonInteger(value);
        if (!number) return false;
        if constexpr (std::is_signed_v<F>) {
            int64_t low = std::numeric_limits<F>::min(), high = std::numeric_limits<F>::max();
            field = static_cast<F>(*number < low ? low : *number > high ? high : *number);
        } else {
            uint64_t high = std::numeric_limits<F>::max();
            field = *number < 0 ? 0 : static_cast<F>(static_cast<uint64_t>(*number) > high ? high : *number);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<F>) {
        std::optional<double> number = jsonDouble(value);
        if (number) field = static_cast<F>(*number);
        return number.has_value();
    } else if constexpr (IsOptional<F>::value) {
        typename F::value_type inner{};
        if (!assign(inner, value)) return false;
        field = std::move(inner);
        return true;
    } else if constexpr (IsVector<F>::value) {
        if (!value.is_array()) return false;
        F items;
        for (const auto& element : value) {
            typename F::value_type item{};
            if (assign(item, element)) items.push_back(std::move(item));
        }
        field = std::move(items);
        return true;
    } else if constexpr (isRecord<F>) {
        if (!value.is_object()) return false;
        fill(field, value);
        return true;
    } else {
        static_assert(isRecord<F>, "field type not supported by the record mapper");
        return false;
    }
}

template <class F>
nlohmann::json toJson(const F& field) {
    if constexpr (std::is_same_v<F, std::string> || std::is_same_v<F, nlohmann::json> ||
                  std::is_arithmetic_v<F>) {
        return field;
    } else if constexpr (IsOptional<F>::value) {
        return field ? toJson(*field) : nlohmann::json();
    } else if constexpr (IsVector<F>::value) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& item : field) array.push_back(toJson(item));
        return array;
    } else if constexpr (isRecord<F>) {
        nlohmann::json object = nlohmann::json::object();
        boost::mp11::mp_for_each<Members<F>>([&](auto member) {
            const auto& value = field.*member.pointer;
            if constexpr (IsOptional<std::decay_t<decltype(value)>>::value) {
                if (!value) return;
            }
            object[jsonKeyFor<F>(member.name)] = toJson(value);
        });
        return object;
    } else {
        static_assert(isRecord<F>, "field type not supported by the record mapper");
        return {};
    }
}

}  // namespace mapper_detail

// Sets the fields of record found in object; a value that is not an object changes nothing.
template <class T>
void fillRecord(T& record, const nlohmann::json& object) {
    static_assert(mapper_detail::isRecord<T>, "describe the record with BOOST_DESCRIBE_STRUCT");
    if (object.is_object()) mapper_detail::fill(record, object);
}

template <class T>
T recordFromJson(const nlohmann::json& object) {
    T record{};
    fillRecord(record, object);
    return record;
}

// One record per object element; other elements are skipped; no array gives none.
template <class T>
std::vector<T> recordsFromJson(const nlohmann::json& array) {
    std::vector<T> records;
    if (!array.is_array()) return records;
    for (const auto& element : array)
        if (element.is_object()) records.push_back(recordFromJson<T>(element));
    return records;
}

// Absent optionals are left out.
template <class T>
nlohmann::json recordToJson(const T& record) {
    static_assert(mapper_detail::isRecord<T>, "describe the record with BOOST_DESCRIBE_STRUCT");
    return mapper_detail::toJson(record);
}

}  // namespace base
