#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The answer text the backends write before enciphering. The app's decoder turns every
// backslash into a full-width one before it parses, so JSON's own escapes cannot be used:
// inside strings a line break travels as "$@$", a double quote as "$Q$", a tab, backspace
// or form feed as the raw character and a backslash as itself. Text that already holds
// "$@$" or "$Q$" passes unchanged. Other control characters become a blank, which is what
// the app's decoder would make of them anyway; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string answerText(const nlohmann::json& answer);

// The app's escaping of a request value before it is enciphered: CR LF, then CR, then LF
// become "$@$", then '"' becomes "$Q$". Values deciphered from headers are in this form.
[[nodiscard]] std::string requestEscaped(std::string_view text);

// A whole number written in decimal and nothing else; nullopt for anything else, "" included.
[[nodiscard]] std::optional<long> wholeNumber(std::string_view value);

// The value of a hexadecimal digit of either case; -1 for any other character.
[[nodiscard]] int hexValue(char c);

}  // namespace sandbox
