#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// The backends' transport cipher: DES-CBC with PKCS#7 filling, the key text giving both the
// key and the IV, carried as standard Base64. Written apart from the app's own cipher on
// purpose, so that the two sides cannot share a mistake.
class BackendCipher {
  public:
    // Only the first 8 bytes of the key count; a shorter key leaves the cipher invalid.
    explicit BackendCipher(std::string_view key);

    [[nodiscard]] bool valid() const { return valid_; }

    // UTF-8 text -> Base64 cipher text. An invalid cipher enciphers to "".
    [[nodiscard]] std::string encipher(std::string_view plain) const;

    // Base64 cipher text -> text; nullopt for anything that is not whole blocks of our
    // cipher with proper filling, or whose plain bytes are not UTF-8.
    [[nodiscard]] std::optional<std::string> decipher(std::string_view cipherText) const;

    [[nodiscard]] static std::string base64Encode(std::string_view bytes);
    // Strict: white space between characters is skipped, every other foreign character and
    // a missing "=" filling make the text undecodable.
    [[nodiscard]] static std::optional<std::string> base64Decode(std::string_view text);
    [[nodiscard]] static bool isUtf8(std::string_view bytes);

  private:
    std::uint8_t key_[8] = {};
    bool valid_ = false;
};

}  // namespace sandbox
