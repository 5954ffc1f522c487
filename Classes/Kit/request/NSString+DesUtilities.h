#pragma once

#include <string>
#include <string_view>

// The input checks and small text utilities of the string category, beside its cipher
// (NSString+Des.h). Pure functions of their arguments, safe on any thread.
namespace Des {

// 6 to 16 ASCII letters and digits, neither all digits nor all letters.
[[nodiscard]] bool checkPassWord(std::string_view password);
// The whole text looks like an e-mail address (name@domain.tld, a 2 to 4 letter top level).
[[nodiscard]] bool isValidateEmail(std::string_view text);
// A mainland mobile number: 11 digits, "1" first, then 3, 4, 5, 7 or 8.
[[nodiscard]] bool isValidatePhoneNumber(std::string_view text);
// Contact telephone numbers: digits and the ideographic comma "、" that joins several numbers,
// nothing else, at least one character.
[[nodiscard]] bool isValidateTelList(std::string_view text);
inline constexpr const char* kBadTelListText =
    "请输入正确的联系号码（多个电话请用\"、\"顿号分开, 不允许其他符号）";
// A free telephone text (a company's "0755-8234 5678 / 139 0013 9000") as that check takes it:
// each number's digits, the numbers joined by "、". Hyphens, brackets and "+" belong to a
// number's spelling and go; blanks do too, but separate two numbers when 7 or more digits stand
// on each side ("0755-82345678 13900139000"); an extension after "转", "分机" or "ext" is dropped
// with its mark, the number before it kept and the one after it apart; any other character ends a number.
// Full-width digits count as digits. Empty when the text holds no digit.
[[nodiscard]] std::string telListFromText(std::string_view text);
// One whole number (optional sign, white space around it allowed) and nothing else.
[[nodiscard]] bool isValidateInt(std::string_view text);

// Deletes every CR and LF: single-line texts (signature, feedback, repost).
[[nodiscard]] std::string removeNewline(std::string_view text);
// Every "$@$" becomes a newline: multi-line texts as the backend returns them.
[[nodiscard]] std::string addNewLine(std::string_view text);

// Makes an enciphered (Base64) value safe as one path segment of a share link: "/" -> "@", then
// "%", "+", " ", "?", "#", "&", "=" percent-escaped.
[[nodiscard]] std::string replaceURLCode(std::string_view text);
// Salary and amount texts: six decimals, then trailing zeros and a trailing "." removed
// (12.5 -> "12.5", 3 -> "3", 100 -> "100").
[[nodiscard]] std::string stringWithDoubleAway0(double value);
// Whole years from a "yyyy-MM-dd" birth date to today in the app's calendar and time zone; 0 for
// a text that is not such a date.
[[nodiscard]] int age(std::string_view birthDate);

}  // namespace Des
