/*
 * Turns data into the text forms the sandbox exchanges and reads such text back. answerText walks
 * a JSON value recursively and sends every string and key through one escaper, which repairs the
 * bytes first, while requestEscaped applies only the line break and quote replacements. The time
 * functions rest on one fixed offset: localCalendar adds it before splitting a moment into fields,
 * localCalendarMillis takes it off again, and the formatting and parsing functions go through
 * these two. Nothing here keeps state between calls, and the parsers report bad input as nullopt
 * instead of throwing.
 */
#include "sandbox/BackendText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <ctime>

#include "sandbox/BackendCipher.h"

namespace sandbox {
namespace {

// Takes the shortest valid run of 1 to 4 bytes at each position, which is one character. Where
// none fits, a single byte becomes U+FFFD and the scan resumes at the next, so "a\xFF" followed by
// "b" keeps both letters around one mark.
std::string validUtf8(std::string_view bytes) {
    if (BackendCipher::isUtf8(bytes)) return std::string(bytes);
    // Rare (handlers build their answers from our own data), so a byte-wise rebuild is fine.
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        bool accepted = false;
        for (std::size_t length = 1; length <= 4 && i + length <= bytes.size(); ++length) {
            if (BackendCipher::isUtf8(bytes.substr(i, length))) {
                out.append(bytes.substr(i, length));
                i += length;
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

void appendString(std::string& out, std::string_view raw) {
    const std::string text = validUtf8(raw);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\r':
                // CR LF counts as one break: "a\r\nb" gives "a$@$b", not two markers.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "$@$";
                break;
            case '\n':
                out += "$@$";
                break;
            case '"':
                out += "$Q$";
                break;
            case '\t':
            case '\b':
            case '\f':
            case '\\':
                out.push_back(c);
                break;
            default:
                // The cast matters where char is signed: bytes from 0x80 up would compare as
                // negative and every non-ASCII character would be blanked.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out.push_back(' ');
                } else if (c == '\xC2' && i + 1 < text.size() &&
                           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                    out.push_back(' ');  // the C1 controls, U+0080..U+009F
                    // Skips the second byte of the pair, which alone would be invalid UTF-8.
                    ++i;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

void appendValue(std::string& out, const nlohmann::json& value) {
    if (value.is_object()) {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.push_back(',');
            first = false;
            appendString(out, it.key());
            out.push_back(':');
            appendValue(out, it.value());
        }
        out.push_back('}');
    } else if (value.is_array()) {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            appendValue(out, element);
        }
        out.push_back(']');
    } else if (value.is_string()) {
        appendString(out, value.get_ref<const std::string&>());
    } else if (value.is_binary() || value.is_discarded()) {
        // dump() would write a binary value as an object and a discarded one as text that is not
        // JSON.
        out += "null";
    } else {
        // Only numbers, booleans and null get here, so dump() cannot bring in a backslash escape.
        out += value.dump();
    }
}

}  // namespace

std::string answerText(const nlohmann::json& answer) {
    std::string out;
    appendValue(out, answer);
    return out;
}

// Unlike answerText, adds no surrounding quotes and leaves control characters and invalid bytes as
// they are.
std::string requestEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "$@$";
        } else if (c == '\n') {
            out += "$@$";
        } else if (c == '"') {
            out += "$Q$";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<long> wholeNumber(std::string_view value) {
    long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The end check rejects "12a", where parsing stops after 12; a number too large for long sets
    // error. A leading minus is accepted, a plus or a blank is not.
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

// Only "" yields the fallback; "abc" is still nullopt, so callers can tell a bad value from one
// left out.
std::optional<long> wholeNumberOr(std::string_view value, long fallback) {
    return value.empty() ? std::optional<long>(fallback) : wholeNumber(value);
}

std::tm localCalendar(int64_t millis) {
    // Whole seconds rounded down, so that a moment before 1970 keeps its second.
    const int64_t seconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
    const auto shifted = static_cast<std::time_t>(seconds + kServiceUtcOffsetSeconds);
    std::tm local{};
    // Reading the shifted moment as UTC yields UTC+8 fields without consulting the machine's zone;
    // the _r form avoids a buffer shared between threads.
    gmtime_r(&shifted, &local);
    return local;
}

// The inverse of localCalendar, to the second: 1970-01-01 08:00:00 is 28800 as UTC, less the
// offset 0.
int64_t localCalendarMillis(std::tm fields) {
    fields.tm_isdst = 0;
    return (static_cast<int64_t>(timegm(&fields)) - kServiceUtcOffsetSeconds) * 1000;
}

std::string localTimeText(int64_t millis, const char* format) {
    const std::tm local = localCalendar(millis);
    char buffer[64];
    // strftime returns 0 when the result and its terminator exceed the buffer, so such a format
    // gives an empty string.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string shortTimeText(int64_t millis, int64_t now) {
    const std::string day = localTimeText(millis, "%Y-%m-%d");
    const std::string today = localTimeText(now, "%Y-%m-%d");
    if (day == today) return localTimeText(millis, "%H:%M");
    // Noon of now's day less a day is on the day before, whatever the clocks did overnight.
    const auto midnight = localMillis(today);
    // Tested before the year, so that on 1 January the evening of 31 December still reads as
    // yesterday.
    if (midnight && day == localTimeText(*midnight + 12 * 3600 * 1000 - 24 * 3600 * 1000, "%Y-%m-%d"))
        return "昨天";
    if (day.substr(0, 4) == today.substr(0, 4)) return localTimeText(millis, "%m-%d");
    return localTimeText(millis, "%Y");
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must precede the table lookup, which month - 1 would otherwise leave.
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<int64_t> localMillis(std::string_view value) {
    const std::string text(value);
    std::tm local{};
    int consumed = 0;
    // %n is not counted in the result: a date alone gives 3 fields and a date with time 6.
    // consumed holds the length after the date until the second %n overwrites it, so "2024-03-05 "
    // stops at 10 of 11 characters and is rejected.
    const int fields =
        std::sscanf(text.c_str(), "%4d-%2d-%2d%n %2d:%2d:%2d%n", &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &consumed, &local.tm_hour, &local.tm_min, &local.tm_sec, &consumed);
    if ((fields != 3 && fields != 6) || consumed != static_cast<int>(text.size())) return std::nullopt;
    // Second 60 is let through and carries into the next minute when converted.
    if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 ||
        local.tm_mday > daysInMonth(local.tm_year, local.tm_mon) || local.tm_hour < 0 || local.tm_hour > 23 ||
        local.tm_min < 0 || local.tm_min > 59 || local.tm_sec < 0 || local.tm_sec > 60) {
        return std::nullopt;
    }
    // tm counts years from 1900 and months from 0; the shift comes after the checks because
    // daysInMonth expects calendar numbers.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    return localCalendarMillis(local);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace sandbox
