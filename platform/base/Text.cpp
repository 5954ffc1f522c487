/*
 * Works on UTF-8 text for callers that count positions in UTF-16 code units, and adds trimming,
 * number parsing, search, escaping and forms for logs. Code that needs whole characters walks the
 * bytes through decodeAt(), which moves on by at least one byte even on ill-formed input, so its
 * loops end. Case mapping and search go through ICU strings instead. The integer functions share
 * readInteger() and clampInteger(), while doubleValue() cuts out its own token. Nothing is kept
 * between calls but one C locale object.
 */
#include "platform/base/Text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace base::text {
namespace {

struct CodePoint {
    char32_t value;
    // Lies 1 to 4 bytes after the offset that was read; the loops rely on it to advance.
    size_t next;  // byte offset after the code point
};

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Well-formed UTF-8 only (no overlong forms, surrogates or values above U+10FFFF); a
// byte that does not start a well-formed sequence is read alone as U+FFFD.
CodePoint decodeAt(std::string_view s, size_t i) {
    // Needs i < s.size(). The lead byte sets how many bytes follow and the smallest value that
    // length may encode. E2 82 AC has two following bytes: 0x02, then 0x82, then 0x20AC as each
    // adds six bits.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, i + 1};
    int extra;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {kReplacement, i + 1};
    }
    // Keeps s[i + k] below in range: a sequence takes extra + 1 bytes, so a three-byte lead with
    // two bytes left is refused. The subtraction cannot wrap because i is inside s.
    if (s.size() - i <= static_cast<size_t>(extra)) return {kReplacement, i + 1};
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
        // possible start of its own.
        if (!isContinuation(b)) return {kReplacement, i + 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 80 would decode to 0, which is below the minimum of 0x80 for two bytes, and is refused as
    // overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, i + 1};
    return {cp, i + 1 + extra};
}

// Code points from U+10000 up take a surrogate pair in UTF-16.
size_t unitsOf(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

// Byte offset of the unit index, moved back to the start of a pair it falls inside.
size_t byteOffsetOfUnit(std::string_view s, size_t unit) {
    // In "a😀b" the units 0, 1, 3 and 4 lie at bytes 0, 1, 5 and 6; unit 2 is inside the pair and
    // gives byte 1. An index past the end gives s.size().
    size_t units = 0;
    size_t i = 0;
    while (i < s.size() && units < unit) {
        const CodePoint cp = decodeAt(s, i);
        const size_t w = unitsOf(cp.value);
        if (units + w > unit) break;
        units += w;
        i = cp.next;
    }
    return i;
}

// Unlike isSpaceOrNewline(), this leaves line breaks alone. The separator category also takes in
// the no-break space U+00A0.
bool isSpace(char32_t cp) {
    return cp == 0x09 || u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR;
}

bool isSpaceOrNewline(char32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
    const auto type = u_charType(static_cast<UChar32>(cp));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// One forward pass, since decodeAt() cannot step backwards: begin stays at the first character
// kept and end moves past each later one, so blanks in the middle survive.
template <typename Pred>
std::string trim(std::string_view s, Pred isBlank) {
    // The size marks that nothing is kept yet; with blank or empty input begin < end never holds
    // and the result is empty.
    size_t begin = s.size();
    size_t end = 0;
    for (size_t i = 0; i < s.size();) {
        const CodePoint cp = decodeAt(s, i);
        if (!isBlank(cp.value)) {
            if (begin == s.size()) begin = i;
            end = cp.next;
        }
        i = cp.next;
    }
    return begin < end ? std::string(s.substr(begin, end - begin)) : std::string();
}

size_t skipSpaceAndNewlines(std::string_view s, size_t i) {
    while (i < s.size()) {
        const CodePoint cp = decodeAt(s, i);
        if (!isSpaceOrNewline(cp.value)) break;
        i = cp.next;
    }
    return i;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The raw outcome of readInteger(). digits == 0 means that no number was found, and end is the
// offset after the last digit, from where scanInt() goes on.
struct ParsedInteger {
    bool negative = false;
    bool saturated = false;  // more than fits in 64 bits
    uint64_t magnitude = 0;
    size_t digits = 0;
    size_t end = 0;
};

ParsedInteger readInteger(std::string_view s) {
    ParsedInteger r;
    size_t i = skipSpaceAndNewlines(s, 0);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
    for (; i < s.size() && isDigit(s[i]); ++i, ++r.digits) {
        const auto d = static_cast<uint64_t>(s[i] - '0');
        // Tests for overflow before it happens: magnitude * 10 + d fits exactly when magnitude is
        // at most (max - d) / 10.
        if (r.magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) {
            r.saturated = true;
        } else if (!r.saturated) {
            r.magnitude = r.magnitude * 10 + d;
        }
    }
    r.end = i;
    return r;
}

// Expects a signed T. Values out of range become the nearest limit: for int32_t, 3000000000 gives
// 2147483647.
template <typename T>
T clampInteger(const ParsedInteger& r) {
    using Limits = std::numeric_limits<T>;
    const auto maxMagnitude = static_cast<uint64_t>(Limits::max());
    if (r.negative) {
        if (r.saturated || r.magnitude > maxMagnitude + 1) return Limits::min();
        // The lowest value has a magnitude one above the maximum (2147483648 for int32_t), which T
        // cannot hold before negation, so it is returned directly.
        return r.magnitude == maxMagnitude + 1 ? Limits::min() : -static_cast<T>(r.magnitude);
    }
    if (r.saturated || r.magnitude > maxMagnitude) return Limits::max();
    return static_cast<T>(r.magnitude);
}

icu::UnicodeString toIcu(std::string_view s) {
    // ICU puts U+FFFD in place of ill-formed sequences.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string fromIcu(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Case folding, then canonical decomposition without the combining marks.
icu::UnicodeString foldForSearch(std::string_view s) {
    icu::UnicodeString folded = toIcu(s);
    folded.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // Without the normalizer the search still ignores case, but accents then count.
    if (U_FAILURE(status)) return folded;
    icu::UnicodeString decomposed = nfd->normalize(folded, status);
    if (U_FAILURE(status)) return folded;
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // After decomposition "é" is "e" followed by U+0301; dropping the mark lets "e" match it.
        if (u_charType(c) != U_NON_SPACING_MARK) out.append(c);
        i += U16_LENGTH(c);
    }
    return out;
}

// The percent sign is not in the set, so percentEscape() decides about it separately.
bool isQueryAllowed(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(static_cast<char>(c))) return true;
    static constexpr std::string_view kPunctuation = "!$&'()*+,-./:;=?@_~";
    return kPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Escapes byte by byte, so a character of several bytes becomes several escapes: "é" gives
// "%C3%A9".
std::string percentEscape(std::string_view s, bool keepEscapes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isQueryAllowed(c)) {
            // A percent sign is kept only with two hex digits after it: "%41" stays, while "%4"
            // becomes "%254". With keepEscapes false, "%41" becomes "%2541".
            out.push_back(s[i]);
        } else if (keepEscapes && c == '%' && i + 2 < s.size() && isHexDigit(s[i + 1]) &&
                   isHexDigit(s[i + 2])) {
            out.append(s.substr(i, 3));
            i += 2;
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

locale_t cLocale() {
    // Created once and kept for the process, so that number parsing does not depend on the locale
    // the program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

// Takes cp as given: keeping out surrogates and values above U+10FFFF is the caller's part, which
// decodeAt() and fromUtf16() do for the calls here. U+20AC is written as E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// An ill-formed byte counts as one unit, as it is read as U+FFFD; toUtf16() gives the same length.
size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        const CodePoint cp = decodeAt(utf8, i);
        units += unitsOf(cp.value);
        i = cp.next;
    }
    return units;
}

std::string utf16Substring(std::string_view utf8, size_t start, size_t length) {
    // Capped at the maximum, so that a huge length meaning "to the end" does not wrap round.
    const size_t end = length > std::numeric_limits<size_t>::max() - start
                           ? std::numeric_limits<size_t>::max()
                           : start + length;
    // Both ends move back to the start of a pair they fall inside, so a pair is never split: in
    // "a😀b", start 2 with length 1 gives the whole "😀", while start 1 with length 1 gives an empty
    // string.
    const size_t from = byteOffsetOfUnit(utf8, start);
    const size_t to = byteOffsetOfUnit(utf8, end);
    return std::string(utf8.substr(from, to - from));
}

std::string utf16Prefix(std::string_view utf8, size_t units) {
    return utf16Substring(utf8, 0, units);
}

std::optional<size_t> utf16IndexOf(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return std::nullopt;
    const size_t pos = hay.find(needle);
    if (pos == std::string_view::npos) return std::nullopt;
    // The search runs on bytes and the hit is then turned into units: "b" in "éb" is found at byte
    // 2 and reported as 1.
    return utf16Length(hay.substr(0, pos));
}

bool utf16Less(std::string_view a, std::string_view b) {
    // The first code unit decides between different code points, except that a
    // supplementary character's high surrogate sorts below U+E000 to U+FFFF.
    const auto key = [](char32_t cp) { return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp; };
    // Both texts are walked in step to the first difference. U+1F600 gets the key 0xD83D and so
    // sorts before U+FF01, although its code point is larger. An ill-formed byte compares equal to
    // U+FFFD.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const CodePoint ca = decodeAt(a, i);
        const CodePoint cb = decodeAt(b, j);
        if (ca.value != cb.value) {
            if (key(ca.value) != key(cb.value)) return key(ca.value) < key(cb.value);
            return ca.value < cb.value;  // same high surrogate: the low ones keep code point order
        }
        i = ca.next;
        j = cb.next;
    }
    // With no difference found, the shorter text sorts first, and equal texts give false, as a
    // strict ordering needs.
    return i == a.size() && j < b.size();
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        // A replacement character written out in the text takes three bytes.
        if (cp.value == kReplacement && cp.next == i + 1) return false;
        i = cp.next;
    }
    return true;
}

std::string validUtf8(std::string_view text, size_t maxBytes) {
    // Cutting first bounds the work by maxBytes, and the cut does not break a well-formed
    // character.
    text = utf8Prefix(text, maxBytes);
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
        const CodePoint cp = decodeAt(text, i);
        const size_t before = out.size();
        appendUtf8(out, cp.value);
        // A byte that was no character takes three as U+FFFD.
        if (out.size() > maxBytes) {
            // Takes back the character that went over the limit, so the result ends on a whole
            // one.
            out.resize(before);
            break;
        }
        i = cp.next;
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // character and moves back, at most three steps since no character is longer than four bytes.
    // "aé" cut at 2 would split C3 A9, so the result is "a".
    size_t end = maxBytes;
    for (int k = 0; k < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++k) --end;
    return text.substr(0, end);
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // The byte count is enough room: no sequence gives more units than it has bytes.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const CodePoint cp = decodeAt(utf8, i);
        if (cp.value >= 0x10000) {
            // The 20 bits left after the subtraction are split in two halves of ten: U+1F600 gives
            // 0xF600, hence D83D and DE00.
            const char32_t v = cp.value - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp.value));
        }
        i = cp.next;
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // Only a high surrogate directly followed by a low one forms a pair; any other surrogate
        // falls to the next branch and becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without moving pos, so the loop would not
    // end.
    if (from.empty()) return s;
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    // Goes on after the match in the source, so inserted text is not searched again: replacing
    // "aa" by "a" in "aaa" gives "aa".
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out.append(to);
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> split(std::string_view s, std::string_view separator) {
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(separator, pos)) != std::string_view::npos; pos = hit + separator.size()) {
        pieces.emplace_back(s.substr(pos, hit - pos));
    }
    pieces.emplace_back(s.substr(pos));
    return pieces;
}

std::string trimWhitespaceAndNewlines(std::string_view s) {
    return trim(s, isSpaceOrNewline);
}

std::string trimSpacesAndTabs(std::string_view s) {
    return trim(s, isSpace);
}

std::string toLower(std::string_view s) {
    // The root locale keeps the result independent of the user's language; under Turkish rules "I"
    // would not become "i".
    return fromIcu(toIcu(s).toLower(icu::Locale::getRoot()));
}

std::string toUpper(std::string_view s) {
    return fromIcu(toIcu(s).toUpper(icu::Locale::getRoot()));
}

// Reads a leading integer and ignores what follows: "12abc" gives 12, and a text without digits
// gives 0.
int32_t intValue(std::string_view s) {
    return clampInteger<int32_t>(readInteger(s));
}

int64_t longLongValue(std::string_view s) {
    return clampInteger<int64_t>(readInteger(s));
}

// Reads the longest decimal number at the start and ignores the rest: " 2.5kg" gives 2.5. Without
// a digit before or after the point the result is 0.
double doubleValue(std::string_view s) {
    size_t i = skipSpaceAndNewlines(s, 0);
    const size_t begin = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent joins the token only when a digit follows, so "2e" and "2e+" both give 2; j
        // looks ahead while i stays at the "e".
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            i = j;
        }
    }
    // Only the checked token reaches strtod, so its hexadecimal and "inf" forms never apply.
    const std::string token(s.substr(begin, i - begin));
    return strtod_l(token.c_str(), nullptr, cLocale());
}

bool scanInt(std::string_view s) {
    const ParsedInteger r = readInteger(s);
    // Unlike intValue(), this demands that nothing but blanks surrounds the number: "12 " passes,
    // "12a" and "+" do not. The size of the number is not checked, so a value that intValue()
    // would clamp also passes.
    return r.digits > 0 && skipSpaceAndNewlines(s, r.end) == s.size();
}

bool containsInsensitive(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return false;
    const icu::UnicodeString foldedNeedle = foldForSearch(needle);
    // A needle made only of combining marks folds to nothing and would otherwise match every text.
    if (foldedNeedle.isEmpty()) return false;
    return foldForSearch(hay).indexOf(foldedNeedle) >= 0;
}

std::string percentEscapeAll(std::string_view s) {
    return percentEscape(s, false);
}

std::string percentEscapeKeepingEscapes(std::string_view s) {
    return percentEscape(s, true);
}

bool isControl(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR;
}

bool isFormat(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first pass uses up its argument list, so measuring works on a copy and args is left for
    // the writing pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        // vsnprintf also writes a terminating zero, which needs the extra byte; the second resize
        // removes it.
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

// Writes the shortest digits that read back as the same double, plainly for exponents from -7 to
// 20 and in scientific form outside that: 1e20 is written out in full, 1e21 gives "1e+21".
std::string stringFromDouble(double v) {
    if (v != v) return "nan";
    if (v == std::numeric_limits<double>::infinity()) return "inf";
    if (v == -std::numeric_limits<double>::infinity()) return "-inf";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(result.ptr - buf));
    // sci is "[-]d[.ddd]e[+-]xx": split it into sign, significant digits and exponent.
    const bool negative = sci.front() == '-';
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    if (exponent < -7 || exponent > 20) {
        std::string out(sci.substr(0, e));
        // The exponent is rebuilt without padding, so "1e-08" becomes "1e-8".
        return out + (exponent < 0 ? "e-" : "e+") + std::to_string(exponent < 0 ? -exponent : exponent);
    }
    std::string out = negative ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        // For 0.0015 the digits are "15" and the exponent is -3, so two zeros go between the point
        // and the digits.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
        out += digits;
        // A whole number is filled up with zeros: 1500 has the digits "15" and exponent 3, so two
        // are added.
        out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        // The point goes after exponent + 1 digits: 12.5 has the digits "125" and exponent 1,
        // giving "12" and "5".
        out += digits.substr(0, static_cast<size_t>(exponent) + 1);
        out += '.';
        out += digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

// Keeps a text on one log line by writing control characters as visible escapes; other bytes are
// copied unchanged.
std::string escapedForLog(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F in UTF-8
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            shown += escape;
            ++i;
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

std::string addressForLog(std::string_view url) {
    // The query and fragment are cut off before anything else, so an "@" or "://" inside them
    // plays no part below.
    std::string_view kept = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
    const size_t schemeEnd = kept.find("://");
    if (schemeEnd != std::string_view::npos) {
        const size_t authorityStart = schemeEnd + 3;
        const size_t authorityEnd = std::min(kept.find('/', authorityStart), kept.size());
        const size_t at = kept.substr(0, authorityEnd).rfind('@');
        if (at != std::string_view::npos && at >= authorityStart)
            return escapedForLog(std::string(kept.substr(0, authorityStart)) +
                                 std::string(kept.substr(at + 1)));
    }
    return escapedForLog(kept);
}

std::string siteOf(std::string_view url) {
    const size_t schemeEnd = url.find("://");
    std::string_view authority = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
    authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    return std::string(authority);
}

}  // namespace base::text
