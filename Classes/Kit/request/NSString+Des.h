#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

// The transport cipher and the text conventions of every backend exchange: request values
// travel as escaped, DES-CBC enciphered, Base64 header fields; answers come back as one
// enciphered body that decodes into a JSON object or array.
//
// The cipher is an encoding, not a secret: key and IV are the same published 8 bytes (the
// setting "backend.cipherKey"). Never log what these functions produce or consume.
// Everything here is stateless and safe on any thread. The validators and the other text
// utilities of the same category live beside this file in a file of their own.
namespace Des {

enum class CipherOperation : int { Encrypt = 0, Decrypt = 1 };

// The cipher itself. type 0 enciphers (UTF-8 -> DES-CBC/PKCS#7 -> Base64), type 1 deciphers
// (Base64 -> DES-CBC -> UTF-8). The key gives both the 8-byte key and the IV. A text that
// cannot be deciphered (bad Base64, partial block, bad filling, not UTF-8) gives "".
[[nodiscard]] std::string encryptWithContent(std::string_view text, int type, std::string_view key);

// The request form of a value: request escaping, then enciphering with the transport key.
[[nodiscard]] std::string encryp(std::string_view text);
// encryp of the text, or of the empty text when there is none.
[[nodiscard]] std::string encryptWithString(const std::optional<std::string>& text);
// Deciphers with the transport key; no unescaping. "" when the text does not decipher.
[[nodiscard]] std::string decryp(std::string_view text);

// The answer decoder: decipher, unescape, parse (the top level must be an object or an
// array), then "$@$" -> newline in every string at any depth. nullopt for an absent body,
// a body that does not decipher, or one that does not parse (nesting deeper than
// base::kMaxJsonDepth does not parse).
[[nodiscard]] std::optional<nlohmann::json> dealWithData(const std::optional<std::string>& body);
// The decoder's steps after deciphering; exposed for the fuzzer and the benchmark.
[[nodiscard]] std::optional<nlohmann::json> decodeAnswerText(std::string_view deciphered);

// Replaces, in place, every "$@$" in every string value of an object or array, at any
// depth, by a newline. Values of other kinds, and a container that is neither, are left.
void addNewLineWithMutableContainers(nlohmann::json& container);

// Answer unescaping: "\" -> "＼", "$Q$" -> "“", backspace/form feed/tab -> "\b"/"\f"/"\t",
// then runs of control characters (Cc) become one blank and vanish at both ends.
// Format characters (Cf: joiners, bidi marks, BOM) are kept: they belong to the text.
[[nodiscard]] std::string replaceSpecialCharacters(std::string_view text);
// The last unescaping step alone: runs of Cc characters -> one blank, none at the ends.
[[nodiscard]] std::string deleteSpecialCharacters(std::string_view text);
// Every double quote (U+0022) -> "$Q$".
[[nodiscard]] std::string replaceQuotationMark(std::string_view text);
// CR LF, then a lone CR, then a lone LF -> "$@$".
[[nodiscard]] std::string replaceNewLine(std::string_view text);

}  // namespace Des
