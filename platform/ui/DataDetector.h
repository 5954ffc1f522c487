#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"

namespace ui {

// The kinds of text a detector finds, as bits the phone counts them.
enum TextCheckingType : uint64_t {
    TextCheckingTypeLink = 1ull << 5,          // 32
    TextCheckingTypePhoneNumber = 1ull << 11,  // 2048
};
constexpr uint64_t kTextCheckingTypesSupported = TextCheckingTypeLink | TextCheckingTypePhoneNumber;

// One thing found in a text. range counts UTF-16 units of the searched text.
struct TextCheckingResult {
    uint64_t resultType = 0;
    TextRange range;
    // Links: the address to open: the scheme in lower case, "http://" before a web address
    // written without one, "mailto:" before a mail address; the rest as written.
    std::string URL;
    // Phone numbers: the number as written (brackets, blanks and signs included).
    std::string phoneNumber;
    size_t numberOfRanges() const { return 1; }
    TextRange rangeAtIndex(size_t) const { return range; }
    friend bool operator==(const TextCheckingResult&, const TextCheckingResult&) = default;
};

// Finds links and phone numbers in chat text.
//
// A match starts and ends only at a word boundary: never inside a longer run of digits or
// letters (a Han, kana or emoji neighbour is a boundary, an ASCII letter or digit is not).
// Links are "scheme://..." addresses, "www." and bare web addresses with a common top-level
// domain, and mail addresses. A link ends at white space or any non-ASCII character, without
// trailing ".,;:!?" and without a closing bracket it does not open. Phone numbers are mobile
// numbers (11 digits from 13 to 19, whole or grouped 3-4-4 by blanks or dashes, "+86" in
// front allowed), landline numbers with their area code ("020-87654321", "(020)87654321")
// and 400/800 service numbers ("400-860-1234"). Matches never overlap; they come in text
// order.
class DataDetector {
public:
    // nullopt with *error set when types asks for nothing this detector can find.
    [[nodiscard]] static std::optional<DataDetector> create(uint64_t types, std::string* error = nullptr);

    uint64_t checkingTypes() const { return types_; }
    [[nodiscard]] std::vector<TextCheckingResult> matches(std::string_view utf8) const;

private:
    explicit DataDetector(uint64_t types) : types_(types) {}
    uint64_t types_;
};

}  // namespace ui
