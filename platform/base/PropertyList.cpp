#include "platform/base/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"

namespace base {
namespace {

// Property-list dates count from 2001-01-01 UTC.
constexpr double kReferenceDateSince1970 = 978307200.0;
// Deeper nesting than any resource has is taken as a damaged file, not followed.
constexpr int kMaxDepth = 128;

// A binary list may name one array or dictionary from many places, and the library copies
// it for each: a few hundred bytes can stand for billions of values. More values than this,
// counted as the library would expand them, are no list the app reads.
constexpr uint64_t kMaxValues = 100'000;

uint64_t bigEndian(std::string_view data, uint64_t offset, unsigned size) {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value = value << 8 | static_cast<uint8_t>(data[offset + i]);
    return value;
}

// Whether a binary list, expanded as the library reads it, nests no deeper than kMaxDepth
// and holds at most kMaxValues values; false as well for an object table that cannot be
// walked. One pass over the table, each object visited once.
bool binaryWithinLimits(std::string_view data) {
    constexpr uint64_t kHeader = 8, kTrailer = 32;
    constexpr uint64_t kLevels = kMaxDepth + 1;
    if (data.size() < kHeader + kTrailer) return false;
    const uint64_t end = data.size() - kTrailer;  // objects and offsets lie before the trailer
    const unsigned offsetSize = static_cast<uint8_t>(data[end + 6]);
    const unsigned refSize = static_cast<uint8_t>(data[end + 7]);
    const uint64_t count = bigEndian(data, end + 8, 8);
    const uint64_t top = bigEndian(data, end + 16, 8);
    const uint64_t table = bigEndian(data, end + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= count) return false;
    if (table < kHeader || table > end || (end - table) / offsetSize < count) return false;

    struct Object {
        uint64_t firstRef = 0;
        uint64_t refs = 0;
        uint64_t values = 1;  // itself and everything below, as expanded
        uint64_t height = 1;
        uint8_t state = 0;  // 0 not reached, 1 open, 2 done
    };
    std::vector<Object> objects(count);
    // Arrays and sets list their elements, dictionaries their keys and then their values.
    const auto open = [&](uint64_t index) {
        Object& object = objects[index];
        object.state = 1;
        const uint64_t offset = bigEndian(data, table + index * offsetSize, offsetSize);
        if (offset < kHeader || offset >= end) return false;
        const uint8_t marker = static_cast<uint8_t>(data[offset]);
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return true;
        uint64_t first = offset + 1;
        uint64_t elements = marker & 0x0F;
        if (elements == 0x0F) {
            if (first >= end) return false;
            const uint8_t sizeMarker = static_cast<uint8_t>(data[first]);
            if (sizeMarker >> 4 != 0x1 || (sizeMarker & 0x0F) > 3) return false;
            const unsigned bytes = 1u << (sizeMarker & 0x0F);
            if (end - first - 1 < bytes) return false;
            elements = bigEndian(data, first + 1, bytes);
            first += 1 + bytes;
        }
        const uint64_t room = (end - std::min(first, end)) / refSize;
        if (elements > room || (type == 0xD && elements > room / 2)) return false;
        object.firstRef = first;
        object.refs = type == 0xD ? elements * 2 : elements;
        return true;
    };
    const auto fold = [&](Object& parent, const Object& child) {
        parent.values = std::min(kMaxValues + 1, parent.values + child.values);
        parent.height = std::max(parent.height, child.height + 1);
        return parent.values <= kMaxValues && parent.height <= kLevels;
    };

    struct Visit {
        uint64_t index;
        uint64_t next;
    };
    std::vector<Visit> path;
    if (!open(top)) return false;
    path.push_back({top, 0});
    while (!path.empty()) {
        const Visit visit = path.back();
        Object& object = objects[visit.index];
        if (visit.next == object.refs) {
            object.state = 2;
            path.pop_back();
            if (!path.empty() && !fold(objects[path.back().index], object)) return false;
            continue;
        }
        ++path.back().next;
        const uint64_t child = bigEndian(data, object.firstRef + visit.next * refSize, refSize);
        if (child >= count || objects[child].state == 1) return false;  // out of the table, or a loop
        if (objects[child].state == 2) {
            if (!fold(object, objects[child])) return false;
            continue;
        }
        if (path.size() >= kLevels || !open(child)) return false;
        path.push_back({child, 0});
    }
    return true;
}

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
        if (!binaryWithinLimits(data)) return std::nullopt;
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
