// Arbitrary bytes as an answer body, as a deciphered answer and as a request value: nothing
// may crash, and what goes out must come back. A decoded answer is used as callers use it
// (copied, compared, printed), and never nests deeper than those recursive steps allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"

namespace {

// Levels of containers, counted without recursing (a value too deep for the stack must
// still be measured).
int depthOf(const nlohmann::json& value) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_object() && !node->is_array()) continue;
        if (depth > deepest) deepest = depth;
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

void useAsCallersDo(const std::optional<nlohmann::json>& decoded) {
    if (!decoded) return;
    if (!decoded->is_object() && !decoded->is_array()) std::abort();
    if (depthOf(*decoded) > base::kMaxJsonDepth) std::abort();
    const nlohmann::json copy = *decoded;
    if (copy != *decoded) std::abort();
    (void)base::toJsonText(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    useAsCallersDo(Des::dealWithData(input));
    // Random bytes almost never decipher: reach the decoder's later steps directly too.
    useAsCallersDo(Des::decodeAnswerText(input));
    (void)Des::deleteSpecialCharacters(input);
    const std::string unescaped = Des::replaceSpecialCharacters(input);
    if (base::text::isValidUtf8(input) && !base::text::isValidUtf8(unescaped)) std::abort();

    // A request value deciphers to its escaped form.
    if (base::text::isValidUtf8(input)) {
        if (Des::decryp(Des::encryp(input)) != Des::replaceQuotationMark(Des::replaceNewLine(input)))
            std::abort();
    }
    return 0;
}
