#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers on UTF-8 std::string. Lengths, indexes and ranges count UTF-16 code units,
// as the phone does (an emoji counts 2). Invalid UTF-8 never crashes: each bad byte
// counts as one replacement character (one unit) and is kept as it is when text is cut.
namespace base::text {

[[nodiscard]] size_t utf16Length(std::string_view utf8);
// The units [start, start + length), both clamped to the text. A cut that falls inside a
// surrogate pair moves to the code point boundary before it, so a pair is never split.
[[nodiscard]] std::string utf16Substring(std::string_view utf8, size_t start, size_t length);
// At most `units` units, never splitting a pair.
[[nodiscard]] std::string utf16Prefix(std::string_view utf8, size_t units);
// Unit index of the first occurrence; nullopt when absent or when the needle is empty.
[[nodiscard]] std::optional<size_t> utf16IndexOf(std::string_view hay, std::string_view needle);

// Plain code-unit order of the UTF-16 forms (no locale, no normalisation), the phone's
// plain string comparison; it differs from byte order for characters beyond U+FFFF.
[[nodiscard]] bool utf16Less(std::string_view a, std::string_view b);

[[nodiscard]] bool isValidUtf8(std::string_view text);
// The text with each byte that starts no well-formed sequence written as U+FFFD (a lone
// surrogate's or an overlong form's bytes too): valid UTF-8 that counts as many units as it shows.
// Cut to at most maxBytes too, at a character's start.
[[nodiscard]] std::string validUtf8(std::string_view text, size_t maxBytes = std::string_view::npos);
// At most maxBytes of the text, never cutting a character's bytes apart: the cut moves back to
// the start of the character it falls in (three bytes at most: more are no character anyway).
[[nodiscard]] std::string_view utf8Prefix(std::string_view text, size_t maxBytes);
[[nodiscard]] std::u16string toUtf16(std::string_view utf8);
// Appends the UTF-8 bytes of a code point (one of U+0000 to U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);
// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string fromUtf16(std::u16string_view utf16);

// An empty `from` leaves the text unchanged.
[[nodiscard]] std::string replaceAll(std::string s, std::string_view from, std::string_view to);
// Keeps empty pieces; an empty separator gives the whole text as one piece.
[[nodiscard]] std::vector<std::string> split(std::string_view s, std::string_view separator);
// White space and newlines: Unicode separators (Z*), tab, LF, VT, FF, CR and NEL.
[[nodiscard]] std::string trimWhitespaceAndNewlines(std::string_view s);
// White space only: Unicode space separators (Zs, U+3000 included) and tab; newlines stay.
[[nodiscard]] std::string trimSpacesAndTabs(std::string_view s);
// Locale-independent full case mapping ("ß" upper-cases to "SS").
[[nodiscard]] std::string toLower(std::string_view s);
[[nodiscard]] std::string toUpper(std::string_view s);

// Numbers read the way the phone reads text: leading white space and newlines skipped,
// an optional sign, ASCII digits, stopping at the first other character. No number -> 0;
// overflow clamps to the type's limits.
[[nodiscard]] int32_t intValue(std::string_view s);
[[nodiscard]] int64_t longLongValue(std::string_view s);
// Decimal digits with an optional fraction and exponent, independent of the C locale;
// overflow gives +-HUGE_VAL, underflow 0.
[[nodiscard]] double doubleValue(std::string_view s);
// The whole text is one integer: an optional sign and digits, white space and newlines
// allowed around it. An integer too large for 32 bits still counts as one.
[[nodiscard]] bool scanInt(std::string_view s);

// Case- and diacritic-insensitive search ("Café" contains "cafe"). An empty needle is
// never found.
[[nodiscard]] bool containsInsensitive(std::string_view hay, std::string_view needle);

// Escapes, as upper-case %XX of the UTF-8 bytes, every character outside the set allowed
// in a URL query (ASCII letters, digits and !$&'()*+,-./:;=?@_~); "%" is escaped too.
[[nodiscard]] std::string percentEscapeAll(std::string_view s);
// The same, except that a "%" followed by two hexadecimal digits is taken as an escape
// already made and left alone, so escaped text is not escaped twice.
[[nodiscard]] std::string percentEscapeKeepingEscapes(std::string_view s);

// The text as a log line may show it: every control character (C0, DEL and C1) written as an
// escape ("\n", "\r", "\t", "\x1b", "\u009b"), everything else as it is. Texts from other
// users or a server (page titles, addresses, scanned codes) must not steer the terminal or
// forge log lines.
[[nodiscard]] std::string escapedForLog(std::string_view text);
// An address as a log line may show it: scheme, host, port and path, escaped as above. The
// user name and password, the query and the fragment (tokens, personal data) are left out.
[[nodiscard]] std::string addressForLog(std::string_view url);
// The site an address names, as a person reads it on a screen: its host with the port the
// address writes, without scheme, user name, password, path, query or fragment
// ("http://www.example.com/a/b.html?x" reads "www.example.com"); a text without a scheme is
// read the same way from its start.
[[nodiscard]] std::string siteOf(std::string_view url);

// Unicode general category Cc.
[[nodiscard]] bool isControl(char32_t c);
// Unicode general category Cf.
[[nodiscard]] bool isFormat(char32_t c);

// printf into a std::string (glibc: "%.0f" rounds half to even, as the phone does).
// Pass texts with "%s" and .c_str().
[[nodiscard]] std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The shortest text that reads back as the same double; integral values without ".0";
// plain digits for decimal exponents from -7 to 20, otherwise "1e+21" style; "nan",
// "inf", "-inf".
[[nodiscard]] std::string stringFromDouble(double v);

}  // namespace base::text
