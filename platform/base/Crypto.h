#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cipher primitives and identifiers. Every function is pure (except the random ones)
// and safe to call from any thread.
namespace base::crypto {

// DES in CBC mode with PKCS#7 filling: n bytes give 8 * (n / 8 + 1) bytes. The key and
// the initialisation vector are used as 8 bytes: shorter texts are filled with zero
// bytes, longer ones cut. Weak keys are used as they are.
[[nodiscard]] std::string desCbcEncrypt(std::string_view plain, std::string_view key8, std::string_view iv8);
// nullopt when the length is not a positive multiple of 8 or the PKCS#7 filling is wrong.
[[nodiscard]] std::optional<std::string> desCbcDecrypt(std::string_view cipher, std::string_view key8,
                                                       std::string_view iv8);

// Standard alphabet ("+", "/"), "=" filling, no line breaks.
[[nodiscard]] std::string base64Encode(std::string_view bytes);
// Skips white space between characters; any other character outside the alphabet, a
// missing or misplaced "=" filling, or characters after the filling give nullopt.
[[nodiscard]] std::optional<std::string> base64Decode(std::string_view text);
// Skips white space and every "=" wherever it stands, so unfilled text decodes too; any
// other character outside the alphabet, or a lone trailing character (which cannot hold
// a byte), gives nullopt.
[[nodiscard]] std::optional<std::string> base64DecodeStrict(std::string_view text);
// Skips every character outside the alphabet ("=" and white space included) and drops a
// lone trailing character, so any text decodes to something (media bodies from peers).
[[nodiscard]] std::string base64DecodeSkippingForeign(std::string_view text);

[[nodiscard]] std::array<uint8_t, 16> md5(std::string_view bytes);
// Lower-case hexadecimal digits.
[[nodiscard]] std::string md5Hex(std::string_view bytes);
[[nodiscard]] std::string sha1Hex(std::string_view bytes);

// A fresh random (version 4) UUID: 36 characters, upper-case hexadecimal digits.
[[nodiscard]] std::string uuidString();
// Uniformly distributed, from the system's cryptographic generator.
[[nodiscard]] uint32_t randomUInt32();

}  // namespace base::crypto
