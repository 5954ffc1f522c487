#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers of the engine. None keeps state between calls.
namespace Vexaro {

// Replaces every occurrence of search, continuing after each inserted replacement, and
// returns the number of replacements. An empty search text replaces nothing.
int ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

// A copy ending at the text's last "}", or the whole text when there is none.
[[nodiscard]] std::string TrimAfterLastBrace(std::string_view text);

// The value of the leading decimal digits; stops at the first other character and
// saturates instead of overflowing. An empty text gives 0.
[[nodiscard]] int64_t ParseDecimal(std::string_view text);

// True when every character is a digit or "."; true for an empty text.
[[nodiscard]] bool IsDottedNumeric(std::string_view text);

// When the text holds ":", cuts it at the first ":" and sets port to the number after
// it; otherwise leaves port alone. Then copies the (cut) text into host when given. False,
// with port left alone, when the number after ":" is no port (1 to 65535).
[[nodiscard]] bool SplitHostPort(std::string& text, std::string* host, int& port);

// The text without the given characters at its ends (ASCII blanks, line ends).
[[nodiscard]] std::string TrimCharacters(std::string_view text, std::string_view characters);

// The texts joined by "\n" (member ids, user ids): one per line, no trailing line break.
[[nodiscard]] std::string JoinLines(const std::vector<std::string>& lines);

// True when a sorts before or equal to b by unsigned byte values.
[[nodiscard]] bool StringNotAfter(std::string_view a, std::string_view b);

}  // namespace Vexaro
