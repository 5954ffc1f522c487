#include "Classes/Kit/request/NSString+DesUtilities.h"

#include <optional>

#include "platform/base/Date.h"
#include "platform/base/Regex.h"
#include "platform/base/Text.h"

namespace Des {
namespace {

// Compiled once per process; the patterns are fixed, so a failure to compile would be a
// programming error and simply makes the check answer no.
const std::optional<base::Regex>& passwordPattern() {
    static const auto pattern = base::Regex::make("^(?![0-9]+$)(?![a-zA-Z]+$)[0-9A-Za-z]{6,16}$");
    return pattern;
}

const std::optional<base::Regex>& emailPattern() {
    static const auto pattern = base::Regex::make("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return pattern;
}

const std::optional<base::Regex>& phonePattern() {
    static const auto pattern = base::Regex::make("^1[34578]\\d{9}$");
    return pattern;
}

constexpr const char* kTelListSeparator = "、";

const std::optional<base::Regex>& telListPattern() {
    static const auto pattern = base::Regex::make("^[\\d\\x{3001}]+$");
    return pattern;
}

// "yyyy-MM-dd" read strictly: four digits, two, two, with a real month and day.
struct YearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::optional<YearMonthDay> parseYearMonthDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count) -> std::optional<int> {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    return YearMonthDay{*year, *month, *day};
}

}  // namespace

bool checkPassWord(std::string_view password) {
    return passwordPattern() && passwordPattern()->matchesWhole(password);
}

bool isValidateEmail(std::string_view text) {
    return emailPattern() && emailPattern()->matchesWhole(text);
}

bool isValidatePhoneNumber(std::string_view text) {
    return phonePattern() && phonePattern()->find(text);
}

bool isValidateTelList(std::string_view text) {
    return telListPattern() && telListPattern()->matchesWhole(text);
}

std::string telListFromText(std::string_view text) {
    const std::u16string units = base::text::toUtf16(text);
    const size_t count = units.size();
    auto digitAt = [&](size_t i) -> int {
        const char16_t c = units[i];
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'\uFF10' && c <= u'\uFF19') return c - u'\uFF10';
        return -1;
    };
    auto isBlank = [&](size_t i) {
        const char16_t c = units[i];
        return c == u' ' || c == u'\t' || c == u'\u3000';
    };
    // Hyphens, brackets and the plus sign, of both widths: spelling inside one number.
    auto isSpelling = [&](size_t i) {
        const char16_t c = units[i];
        return c == u'-' || c == u'(' || c == u')' || c == u'+' || c == u'\uFF0D' || c == u'\uFF08' ||
               c == u'\uFF09' || c == u'\uFF0B';
    };
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    auto isLetter = [&](size_t i) { return lower(units[i]) >= u'a' && lower(units[i]) <= u'z'; };
    // The length of an extension's mark ("转", "分机", "ext" in any case, not inside a word) at i,
    // or 0.
    auto extensionMarkAt = [&](size_t i) -> size_t {
        if (units[i] == u'\u8F6C') return 1;
        if (units[i] == u'\u5206' && i + 1 < count && units[i + 1] == u'\u673A') return 2;
        if (i + 2 < count && (i == 0 || !isLetter(i - 1)) && lower(units[i]) == u'e' &&
            lower(units[i + 1]) == u'x' && lower(units[i + 2]) == u't')
            return 3;
        return 0;
    };
    // Digits of the blank-free stretch of one number that starts at i.
    auto digitsOfStretchAt = [&](size_t i) {
        size_t digits = 0;
        for (; i < count && (digitAt(i) >= 0 || isSpelling(i)); ++i) digits += digitAt(i) >= 0;
        return digits;
    };

    std::string numbers;
    std::string number;
    auto endNumber = [&] {
        if (number.empty()) return;
        if (!numbers.empty()) numbers += kTelListSeparator;
        numbers += number;
        number.clear();
    };
    constexpr size_t kWholeNumberDigits = 7;
    size_t i = 0;
    while (i < count) {
        if (const int digit = digitAt(i); digit >= 0) {
            number += static_cast<char>('0' + digit);
            ++i;
        } else if (isSpelling(i)) {
            ++i;
        } else if (isBlank(i)) {
            // Blanks group a number's digits ("0755 8234 5678") unless a whole number stands on
            // each side of them ("0755-82345678 13900139000").
            while (i < count && isBlank(i)) ++i;
            if (number.size() >= kWholeNumberDigits && i < count &&
                digitsOfStretchAt(i) >= kWholeNumberDigits)
                endNumber();
        } else if (const size_t mark = extensionMarkAt(i); mark > 0) {
            // "转801", "分机 801", "ext. 801": no number to dial on its own, after a number or
            // before one ("转801 13900139000").
            endNumber();
            i += mark;
            while (i < count && (isBlank(i) || units[i] == u'.' || units[i] == u':' || units[i] == u'\uFF1A'))
                ++i;
            while (i < count && digitAt(i) >= 0) ++i;
        } else {
            endNumber();
            ++i;
        }
    }
    endNumber();
    return numbers;
}

bool isValidateInt(std::string_view text) {
    return base::text::scanInt(text);
}

std::string removeNewline(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

std::string addNewLine(std::string_view text) {
    return base::text::replaceAll(std::string(text), "$@$", "\n");
}

std::string replaceURLCode(std::string_view text) {
    std::string out = base::text::replaceAll(std::string(text), "/", "@");
    // "%" first, so that the escapes made below are not escaped again.
    static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
        {"%", "%25"}, {"+", "%2B"}, {" ", "%20"}, {"?", "%3F"}, {"#", "%23"}, {"&", "%26"}, {"=", "%3D"},
    };
    for (const auto& [from, to] : kEscapes) out = base::text::replaceAll(std::move(out), from, to);
    return out;
}

std::string stringWithDoubleAway0(double value) {
    std::string text = base::text::format("%lf", value);
    // "nan" and "inf" have no fraction to trim.
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

int age(std::string_view birthDate) {
    const auto birth = parseYearMonthDay(birthDate);
    if (!birth) return 0;
    const auto today = parseYearMonthDay(base::dates::format(base::Date::now(), "yyyy-MM-dd"));
    if (!today) return 0;
    int years = today->year - birth->year;
    const bool birthdayReached =
        today->month > birth->month || (today->month == birth->month && today->day >= birth->day);
    if (!birthdayReached) --years;
    return years;
}

}  // namespace Des
