// Arbitrary bytes as an answer body, as a deciphered answer and as a request value: nothing
// may crash, and what goes out must come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Foundation/NSString+Des.h"
#include "platform/base/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    (void)Des::dealWithData(input);
    // Random bytes almost never decipher: reach the decoder's later steps directly too.
    if (auto decoded = Des::decodeAnswerText(input)) {
        if (!decoded->is_object() && !decoded->is_array()) std::abort();
    }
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
