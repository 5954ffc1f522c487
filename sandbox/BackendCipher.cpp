/*
 * Turns text into Base64 cipher text and back with nettle's DES-CBC; Base64 decoding and the UTF-8
 * check are written out here. encipher() fills, encrypts and encodes, while decipher() undoes
 * these steps in reverse and gives nullopt at the first one that fails. The constructor copies the
 * key bytes once, and both directions use them as key and as IV, so equal texts give equal cipher
 * texts. The const methods work on local buffers and leave the object unchanged.
 */
#include "sandbox/BackendCipher.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <array>
#include <cstring>
#include <vector>

namespace sandbox {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

BackendCipher::BackendCipher(std::string_view key) {
    if (key.size() < sizeof key_) return;
    std::memcpy(key_, key.data(), sizeof key_);
    valid_ = true;
}

std::string BackendCipher::encipher(std::string_view plain) const {
    if (!valid_) return {};
    // PKCS#7 always adds filling, so whole-block input grows by one full block.
    const std::size_t fill = kBlock - plain.size() % kBlock;
    std::vector<std::uint8_t> buffer(plain.begin(), plain.end());
    // Five bytes of text get three bytes of value 3, and eight bytes get eight of value 8, so the
    // last byte tells decipher() how much to cut.
    buffer.insert(buffer.end(), fill, static_cast<std::uint8_t>(fill));

    des_ctx ctx;
    des_set_key(&ctx, key_);  // "weak key" results do not apply to this key
    // nettle writes the last cipher block back into the IV buffer, so it gets a copy and key_
    // stays as it was for the next call.
    std::array<std::uint8_t, kBlock> iv;
    std::memcpy(iv.data(), key_, kBlock);
    std::vector<std::uint8_t> out(buffer.size());
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), kBlock, iv.data(), buffer.size(),
                out.data(), buffer.data());
    return base64Encode(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

std::optional<std::string> BackendCipher::decipher(std::string_view cipherText) const {
    if (!valid_) return std::nullopt;
    auto bytes = base64Decode(cipherText);
    if (!bytes || bytes->empty() || bytes->size() % kBlock != 0) return std::nullopt;

    des_ctx ctx;
    des_set_key(&ctx, key_);
    std::array<std::uint8_t, kBlock> iv;
    std::memcpy(iv.data(), key_, kBlock);
    std::vector<std::uint8_t> out(bytes->size());
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), kBlock, iv.data(), bytes->size(),
                out.data(), reinterpret_cast<const std::uint8_t*>(bytes->data()));

    const std::uint8_t fill = out.back();
    // Checking for 1 to 8 first keeps the start of the loop below inside the buffer.
    if (fill == 0 || fill > kBlock) return std::nullopt;
    for (std::size_t i = out.size() - fill; i < out.size(); ++i) {
        if (out[i] != fill) return std::nullopt;
    }
    std::string plain(reinterpret_cast<const char*>(out.data()), out.size() - fill);
    if (!isUtf8(plain)) return std::nullopt;
    return plain;
}

std::string BackendCipher::base64Encode(std::string_view bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(),
                      reinterpret_cast<const std::uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> BackendCipher::base64Decode(std::string_view text) {
    std::string digits;
    std::size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0 || base64Value(c) < 0) return std::nullopt;  // data after "=" or foreign
        digits.push_back(c);
    }
    if ((digits.size() + padding) % 4 != 0 || padding > 2) return std::nullopt;
    // Four digits carry three bytes, so two left over need two "=" and three need one; a single
    // one holds just 6 bits, too few for a byte.
    const std::size_t tail = digits.size() % 4;
    if ((tail == 0 && padding != 0) || tail == 1 || (tail == 2 && padding != 2) ||
        (tail == 3 && padding != 1)) {
        return std::nullopt;
    }

    std::string out;
    out.reserve(digits.size() / 4 * 3 + 2);
    // Collects 6 bits per digit and gives up a byte once 8 are there; older bits may shift out of
    // the top, as they have been used. For "TQ==" the digits 19 and 16 make 1232, and dropping the
    // 4 spare bits leaves 77, "M".
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : digits) {
        acc = (acc << 6) | static_cast<std::uint32_t>(base64Value(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

bool BackendCipher::isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<std::uint8_t>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length, indexed by that length. The bytes C0 80
        // decode to 0, below 0x80, and are refused as overlong.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace sandbox
