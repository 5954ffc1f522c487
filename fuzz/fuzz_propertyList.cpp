// Arbitrary bytes as a property list, XML or binary: nothing may crash or leak, and what
// reads is a dictionary, an array or a plain value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<nlohmann::json> list = base::propertyListFromData(input);
    if (list && (list->is_null() || list->is_discarded())) std::abort();
    return 0;
}
