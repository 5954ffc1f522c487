/*
 * Encrypts and decrypts DES-CBC through nettle, converts to and from base64, and produces
 * hexadecimal digests and random identifiers. Both cipher directions prepare the key with
 * keySchedule() and the vector with eightBytes(), so they cut or fill alike. The three base64
 * decoders differ in what they filter out or refuse first; decodeSextets() then turns the
 * remaining characters into bytes. No state outlives a call.
 */
#include "platform/base/Crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cstdlib>

namespace base::crypto {
namespace {

constexpr size_t kBlock = DES_BLOCK_SIZE;

// The zero-initialised array supplies the filling: "abc" gives 61 62 63 and five zero bytes, and a
// ninth character is never read.
std::array<uint8_t, kBlock> eightBytes(std::string_view text) {
    std::array<uint8_t, kBlock> out{};
    for (size_t i = 0; i < kBlock && i < text.size(); ++i) out[i] = static_cast<uint8_t>(text[i]);
    return out;
}

des_ctx keySchedule(std::string_view key8) {
    des_ctx ctx;
    const auto key = eightBytes(key8);
    // The phone's cipher accepts weak keys; nettle still builds the schedule for them and
    // only reports the weakness, so the result is ignored on purpose.
    (void)des_set_key(&ctx, key.data());
    return ctx;
}

const uint8_t* bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}
uint8_t* bytes(std::string& s) {
    return reinterpret_cast<uint8_t*>(s.data());
}

bool isBase64Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The value 0 to 63 of an alphabet character, or -1 for anything else, "=" included.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes alphabet characters only; the callers decide what to do with "=".
std::optional<std::string> decodeSextets(std::string_view chars) {
    // Two characters carry one byte and three carry two, but a single one left over holds only 6
    // bits.
    if (chars.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(chars.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : chars) {
        const int v = sextet(c);
        if (v < 0) return std::nullopt;
        // Only the lowest `bits` bits of acc are still waiting; older ones shift out of the
        // unsigned value harmlessly. For "TQ" (19, 16) acc is 1232 with 12 bits, so 1232 >> 4
        // gives 77, "M", and the last four bits are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// N is deduced from the array, so a digest must be passed as a real array, not as a pointer.
template <size_t N>
std::string hex(const uint8_t (&digest)[N]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(N * 2);
    for (uint8_t b : digest) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

}  // namespace

std::string desCbcEncrypt(std::string_view plain, std::string_view key8, std::string_view iv8) {
    const des_ctx ctx = keySchedule(key8);
    // A local copy, because nettle overwrites the vector with the last cipher block as it goes.
    auto iv = eightBytes(iv8);
    // Always 1 to 8, never 0: 5 bytes get three bytes of value 3, and 8 bytes get a whole extra
    // block of value 8. Decryption relies on this, since it always takes the last byte as a count.
    const size_t fill = kBlock - plain.size() % kBlock;
    std::string padded(plain);
    padded.append(fill, static_cast<char>(fill));
    std::string out(padded.size(), '\0');
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(&des_encrypt), kBlock, iv.data(), padded.size(),
                bytes(out), bytes(padded));
    return out;
}

std::optional<std::string> desCbcDecrypt(std::string_view cipher, std::string_view key8,
                                         std::string_view iv8) {
    // Refusing empty input here also guarantees that out.back() below has a byte to read.
    if (cipher.empty() || cipher.size() % kBlock != 0) return std::nullopt;
    const des_ctx ctx = keySchedule(key8);
    auto iv = eightBytes(iv8);
    std::string out(cipher.size(), '\0');
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(&des_decrypt), kBlock, iv.data(), cipher.size(),
                bytes(out), bytes(cipher));
    const auto fill = static_cast<uint8_t>(out.back());
    // With at least 8 bytes in out, a count of at most 8 keeps the subtraction below from
    // wrapping.
    if (fill == 0 || fill > kBlock) return std::nullopt;
    for (size_t i = out.size() - fill; i < out.size(); ++i) {
        if (static_cast<uint8_t>(out[i]) != fill) return std::nullopt;
    }
    out.resize(out.size() - fill);
    return out;
}

std::string base64Encode(std::string_view data) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    base64_encode_raw(out.data(), data.size(), bytes(data));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string chars;
    chars.reserve(text.size());
    for (char c : text) {
        if (!isBase64Space(c)) chars.push_back(c);
    }
    // The length is checked with the "=" still counted, which is what makes the filling
    // compulsory: "TQ==" passes and "TQ" does not.
    if (chars.size() % 4 != 0) return std::nullopt;
    // At most two are taken off: "TQ==" leaves "TQ", while "T===" leaves "T=" and is refused by
    // the search below.
    size_t fill = 0;
    while (fill < 2 && fill < chars.size() && chars[chars.size() - 1 - fill] == '=') ++fill;
    chars.resize(chars.size() - fill);
    // Any "=" left now stands inside the text or makes a filling of three.
    if (chars.find('=') != std::string::npos) return std::nullopt;
    return decodeSextets(chars);
}

std::optional<std::string> base64DecodeStrict(std::string_view text) {
    std::string chars;
    chars.reserve(text.size());
    for (char c : text) {
        if (!isBase64Space(c) && c != '=') chars.push_back(c);
    }
    return decodeSextets(chars);
}

std::string base64DecodeSkippingForeign(std::string_view text) {
    std::string chars;
    chars.reserve(text.size());
    for (char c : text) {
        if (sextet(c) >= 0) chars.push_back(c);
    }
    // After this neither refusal in decodeSextets() can occur: "TWFuT" loses its last "T" and
    // decodes to "Man".
    if (chars.size() % 4 == 1) chars.pop_back();
    return decodeSextets(chars).value_or(std::string());
}

std::array<uint8_t, 16> md5(std::string_view data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), bytes(data));
    std::array<uint8_t, 16> digest{};
    md5_digest(&ctx, digest.size(), digest.data());
    return digest;
}

std::string md5Hex(std::string_view data) {
    uint8_t digest[MD5_DIGEST_SIZE];
    const auto d = md5(data);
    // hex() takes a plain array, not a std::array, hence the copy.
    std::copy(d.begin(), d.end(), digest);
    return hex(digest);
}

std::string sha1Hex(std::string_view data) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, data.size(), bytes(data));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&ctx, sizeof digest, digest);
    return hex(digest);
}

std::string uuidString() {
    uuid_t id;
    uuid_generate_random(id);
    // Room for 36 characters and the terminating zero, which the returned string leaves out.
    char text[37];
    uuid_unparse_upper(id, text);
    return std::string(text, 36);
}

uint32_t randomUInt32() {
    return arc4random();
}

}  // namespace base::crypto
