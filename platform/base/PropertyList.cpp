#include "platform/base/PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"

namespace base {
namespace {

// Property-list dates count from 2001-01-01 UTC.
constexpr double kReferenceDateSince1970 = 978307200.0;
// Deeper nesting than any resource has is taken as a damaged file, not followed.
constexpr int kMaxDepth = 128;

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

std::optional<nlohmann::json> convert(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            nlohmann::json object = nlohmann::json::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                std::optional<nlohmann::json> converted = convert(value, depth + 1);
                if (key && converted) object[key] = std::move(*converted);
                std::free(key);
                if (!converted) {
                    std::free(it);
                    return std::nullopt;
                }
            }
            std::free(it);
            return object;
        }
        case PLIST_ARRAY: {
            nlohmann::json array = nlohmann::json::array();
            uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i) {
                std::optional<nlohmann::json> converted = convert(plist_array_get_item(node, i), depth + 1);
                if (!converted) return std::nullopt;
                array.push_back(std::move(*converted));
            }
            return array;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return nlohmann::json(std::string(text ? text : "", text ? length : 0));
        }
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return nlohmann::json(flag != 0);
        }
        case PLIST_UINT: {
            // Negative integers are stored as their 64-bit two's complement.
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            return nlohmann::json(static_cast<int64_t>(number));
        }
        case PLIST_UID: {
            uint64_t number = 0;
            plist_get_uid_val(node, &number);
            return nlohmann::json(number);
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return nlohmann::json(number);
        }
        case PLIST_DATE: {
            int32_t seconds = 0, microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return nlohmann::json(kReferenceDateSince1970 + seconds + microseconds / 1e6);
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return nlohmann::json(
                crypto::base64Encode(std::string_view(bytes ? bytes : "", bytes ? length : 0)));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<nlohmann::json> propertyListFromData(std::string_view data) {
    if (data.empty() || data.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    const auto length = static_cast<uint32_t>(data.size());
    plist_t root = nullptr;
    if (plist_is_binary(data.data(), length)) {
        // A damaged binary list can hold a key whose stored length disagrees with its
        // text, and reading such a key aborts inside the library. Passing through XML
        // gives keys that are always consistent.
        plist_t binary = nullptr;
        plist_from_bin(data.data(), length, &binary);
        if (!binary) return std::nullopt;
        char* xml = nullptr;
        uint32_t xmlLength = 0;
        plist_to_xml(binary, &xml, &xmlLength);
        plist_free(binary);
        if (!xml) return std::nullopt;
        plist_from_xml(xml, xmlLength, &root);
        plist_to_xml_free(xml);
    } else {
        plist_from_xml(data.data(), length, &root);
    }
    if (!root) return std::nullopt;
    std::unique_ptr<void, PlistFree> owner(root);
    return convert(root, 0);
}

std::optional<nlohmann::json> readPropertyList(const std::string& path) {
    std::optional<std::string> data = files::read(path);
    if (!data) return std::nullopt;
    return propertyListFromData(*data);
}

}  // namespace base
