// Arbitrary bytes as chat text for the link and number detector: nothing may crash, and the
// matches come in text order, never overlap, stay inside the text's UTF-16 length and carry
// an address or a number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/DataDetector.h"
#include "platform/ui/Utf16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto detector = ui::DataDetector::create(ui::kTextCheckingTypesSupported);
    const size_t length = ui::utf16Count(text);
    size_t end = 0;
    for (const auto& match : detector->matches(text)) {
        if (match.range.length == 0 || match.range.location < end || match.range.end() > length) std::abort();
        end = match.range.end();
        if (match.resultType == ui::TextCheckingTypeLink ? match.URL.empty() : match.phoneNumber.empty()) std::abort();
    }
    return 0;
}
