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
    // Blanks of both widths, ASCII and full-width hyphens and brackets, and the plus sign.
    auto spellsANumber = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'-' || c == u'(' || c == u')' || c == u'+' ||
               c == u'\u3000' || c == u'\uFF0D' || c == u'\uFF08' || c == u'\uFF09';
    };
    std::string numbers;
    std::string number;
    auto endNumber = [&] {
        if (number.empty()) return;
        if (!numbers.empty()) numbers += kTelListSeparator;
        numbers += number;
        number.clear();
    };
    for (const char16_t c : base::text::toUtf16(text)) {
        if (c >= u'0' && c <= u'9')
            number += static_cast<char>(c);
        else if (c >= u'\uFF10' && c <= u'\uFF19')
            number += static_cast<char>('0' + (c - u'\uFF10'));
        else if (!spellsANumber(c))
            endNumber();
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
