/*
 * Searches, cuts, parses and joins byte strings. ReplaceAll and SplitHostPort change the caller's
 * text in place, while the trimming and joining helpers return new strings. SplitHostPort depends
 * on ParseDecimal saturating: an overlong port number stays out of range instead of wrapping round
 * to a valid one.
 */
#include "im/engine/EngineText.h"

#include <limits>

namespace Vexaro {

int ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return 0;
    int count = 0;
    size_t position = 0;
    while ((position = text.find(search, position)) != std::string::npos) {
        text.replace(position, search.size(), replacement);
        // Steps over the inserted text; replacing "a" with "aa" would otherwise never end.
        position += replacement.size();
        ++count;
    }
    return count;
}

std::string TrimAfterLastBrace(std::string_view text) {
    const size_t brace = text.rfind('}');
    if (brace == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, brace + 1));
}

int64_t ParseDecimal(std::string_view text) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits exactly, while an 8 returns kMax.
        if (value > (kMax - digit) / 10) return kMax;
        value = value * 10 + digit;
    }
    return value;
}

bool IsDottedNumeric(std::string_view text) {
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

bool SplitHostPort(std::string& text, std::string* host, int& port) {
    bool valid = true;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        // Refused rather than cut to 16 bits, which would turn 65616 into 80.
        const int64_t value = ParseDecimal(std::string_view(text).substr(colon + 1));
        valid = value >= 1 && value <= 65535;
        if (valid) port = static_cast<int>(value);
        // The text is cut even when the port is refused: "host:0" becomes "host", port keeps its
        // value and the result is false.
        text.resize(colon);
    }
    if (host != nullptr) *host = text;
    return valid;
}

std::string TrimCharacters(std::string_view text, std::string_view characters) {
    const size_t first = text.find_first_not_of(characters);
    // Covers an empty text and one made up only of the given characters; past this point last is
    // never before first.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

bool StringNotAfter(std::string_view a, std::string_view b) {
    // The order is textual, not numeric: "10" sorts before "9", and "ab" before "abc".
    return a.compare(b) <= 0;
}

}  // namespace Vexaro
