#pragma once

// The app side of the backend convention, written again here from the convention itself and
// not from the sandbox's code, so that the tests catch a mistake shared by neither.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sandbox::testing {

inline constexpr const char* kKey = "quorvale";
// The request id sent after the user id ("<user id>|<request id>").
inline constexpr const char* kNonce = "6F1C0A2B9D3E4F5061728394A5B6C7D8";

// DES-CBC/PKCS#7, key = IV, Base64.
std::string clientEncipher(std::string_view plain, std::string_view key = kKey);
std::optional<std::string> clientDecipher(std::string_view base64, std::string_view key = kKey);

// The request form of a text: CR LF, CR, LF -> "$@$", '"' -> "$Q$", then enciphered.
std::string requestForm(std::string_view text, std::string_view key = kKey);

// A segment of a share link as the app writes it: the cipher with "/" as "@", then escaped.
std::string shareLinkSegment(std::string_view text, std::string_view key = kKey);

// The answer decoder: decipher, unescape, parse (object or array), "$@$" -> newline in every
// string. nullopt where the app gets nil.
std::optional<nlohmann::json> dealWithData(std::string_view body, std::string_view key = kKey);

}  // namespace sandbox::testing
