#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base::telephone {

// "tel:" followed by the digits, "+", "-" and blanks of a number text, everything else left
// out (a number from outside input cannot smuggle parameters or another scheme into the URL);
// nullopt when no digit is left, so that a text without a number places no call.
[[nodiscard]] std::optional<std::string> url(std::string_view number);
// The part of a number text a dialler gets: its digits, "+", "-" and blanks in order; nullopt
// when no digit is left. url() is "tel:" followed by it.
[[nodiscard]] std::optional<std::string> dialledPart(std::string_view number);

}  // namespace base::telephone
