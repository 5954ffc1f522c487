// Arbitrary bytes as a keyed archive file, read as each kind of record the app archives and
// as a record with every supported field type. Nothing may crash, and what was read must
// archive and read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "platform/base/KeyedArchive.h"

namespace {

struct Part {
    std::optional<std::string> name;
    uint32_t count = 0;
    std::vector<std::optional<int16_t>> marks;
};
BOOST_DESCRIBE_STRUCT(Part, (), (name, count, marks))

struct Everything {
    std::string text;
    int32_t small = 0;
    int64_t large = 0;
    uint64_t unsignedLarge = 0;
    double ratio = 0;
    float share = 0;
    bool flag = false;
    std::optional<int32_t> maybe;
    Part part;
    std::vector<Part> parts;
    std::vector<std::vector<std::string>> table;
    nlohmann::json extra;
};
BOOST_DESCRIBE_STRUCT(Everything, (),
                      (text, small, large, unsignedLarge, ratio, share, flag, maybe, part, parts, table,
                       extra))

template <class T>
void readAndRoundTrip(const std::optional<nlohmann::json>& root) {
    namespace detail = base::archive::detail;
    const std::optional<T> value = detail::decodeRoot<T>(root);
    if (!value) return;
    const nlohmann::json encoded = detail::encode(*value);
    T again{};
    if (!detail::decode(encoded, again) || detail::encode(again) != encoded) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The document is read once (as unarchiving does), then decoded as each kind of record.
    const std::optional<nlohmann::json> root =
        base::archive::detail::documentRoot(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    readAndRoundTrip<KQAccount>(root);
    readAndRoundTrip<std::vector<KQSearchPositonModel>>(root);
    readAndRoundTrip<Everything>(root);
    readAndRoundTrip<std::vector<Everything>>(root);
    return 0;
}
