/*
 * Plays the client's side of the wire format, so tests can send what the client sends and read
 * what it reads. Outgoing text goes through requestForm, which replaces line breaks and quotes by
 * marks, then clientEncipher: DES in CBC mode, then base64. Answers take the way back through
 * dealWithData, which deciphers, repairs the text so that it parses as JSON, and turns the line
 * marks into newlines. The key doubles as the initial vector, so both directions need the same key
 * of at least 8 bytes.
 */
#include "tests/sandbox/ClientCodec.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>
#include <vector>

namespace sandbox::testing {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not replaced again. An empty pattern would match forever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool validUtf8(const std::string& s) {
    // Enough for these tests: lead bytes and their continuation bytes.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // n is the number of continuation bytes the lead byte calls for, with 9 marking a byte
        // that cannot lead. 金 is E9 87 91: E9 >> 4 is 14, so n is 2.
        const std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (n == 9 || i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        }
        i += n + 1;
    }
    return true;
}

// Cuts the text at C0/C1 controls and DEL, drops empty pieces, joins with one blank.
std::string joinAtControls(const std::string& text) {
    std::string out;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (!out.empty()) out.push_back(' ');
        out += piece;
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (c < 0x20 || c == 0x7F) {
            // C1 controls take two bytes in UTF-8, C2 followed by 80 to 9F, so the second byte is
            // skipped along with the first.
            flush();
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            flush();
            ++i;
        } else {
            piece.push_back(static_cast<char>(c));
        }
    }
    flush();
    return out;
}

// Visits the values of objects and arrays at every depth; object keys keep their marks.
void addNewLines(nlohmann::json& value) {
    if (value.is_string()) {
        replaceAll(value.get_ref<std::string&>(), "$@$", "\n");
    } else if (value.is_structured()) {
        for (auto& element : value) addNewLines(element);
    }
}

}  // namespace

std::string clientEncipher(std::string_view plain, std::string_view key) {
    std::vector<uint8_t> data(plain.begin(), plain.end());
    // Padding is always added, 1 to 8 bytes each holding the pad length: 5 bytes of text gain
    // three 3s, and 8 bytes gain a whole block of 8s. Without it the last block could be
    // incomplete, and the reader could not tell where the text ends.
    const std::size_t pad = 8 - data.size() % 8;
    data.insert(data.end(), pad, static_cast<uint8_t>(pad));
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
    uint8_t iv[8];
    // A copy, because the CBC call overwrites the vector as it goes.
    std::memcpy(iv, key.data(), 8);
    std::vector<uint8_t> out(data.size());
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), 8, iv, data.size(), out.data(),
                data.data());
    std::string b64(BASE64_ENCODE_LENGTH(out.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
    base64_encode_ctx enc;
    base64_encode_init(&enc);
    std::size_t n = base64_encode_update(&enc, b64.data(), out.size(), out.data());
    n += base64_encode_final(&enc, b64.data() + n);
    b64.resize(n);
    return b64;
}

std::optional<std::string> clientDecipher(std::string_view base64, std::string_view key) {
    if (base64.empty() || base64.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> raw(BASE64_DECODE_LENGTH(base64.size()));
    base64_decode_ctx dec;
    base64_decode_init(&dec);
    std::size_t n = raw.size();
    if (!base64_decode_update(&dec, &n, raw.data(), base64.size(), base64.data()) ||
        !base64_decode_final(&dec)) {
        return std::nullopt;
    }
    raw.resize(n);
    // CBC works on whole 8-byte blocks, and out.back() below needs at least one.
    if (raw.empty() || raw.size() % 8 != 0) return std::nullopt;
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
    uint8_t iv[8];
    std::memcpy(iv, key.data(), 8);
    std::vector<uint8_t> out(raw.size());
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), 8, iv, raw.size(), out.data(),
                raw.data());
    const uint8_t pad = out.back();
    if (pad < 1 || pad > 8) return std::nullopt;
    for (std::size_t i = out.size() - pad; i < out.size(); ++i) {
        if (out[i] != pad) return std::nullopt;
    }
    std::string text(out.begin(), out.end() - pad);
    // A wrong key can still produce valid padding by chance; text that is not UTF-8 is refused as
    // well.
    if (!validUtf8(text)) return std::nullopt;
    return text;
}

std::string requestForm(std::string_view text, std::string_view key) {
    std::string escaped(text);
    // The pair goes first, or "\r\n" would become two marks instead of one.
    replaceAll(escaped, "\r\n", "$@$");
    replaceAll(escaped, "\r", "$@$");
    replaceAll(escaped, "\n", "$@$");
    replaceAll(escaped, "\"", "$Q$");
    return clientEncipher(escaped, key);
}

std::string shareLinkSegment(std::string_view text, std::string_view key) {
    std::string out;
    for (const char c : clientEncipher(text, key)) {
        // A slash would split the URL path. '@' is not in the base64 alphabet, so the swap can be
        // undone without doubt.
        switch (c) {
            case '/':
                out += '@';
                break;
            case '+':
                out += "%2B";
                break;
            case '=':
                out += "%3D";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<nlohmann::json> dealWithData(std::string_view body, std::string_view key) {
    auto text = clientDecipher(body, key);
    if (!text || text->empty()) return std::nullopt;
    // Backslashes go before the escapes below add their own, which would otherwise be widened too.
    // As a result, escapes already in the body lose their meaning: a backslash followed by n stays
    // as two visible characters.
    replaceAll(*text, "\\", "\xEF\xBC\xBC");   // U+FF3C
    // A plain quote here would end the JSON string it stands in, so the mark becomes a curly one.
    replaceAll(*text, "$Q$", "\xE2\x80\x9C");  // U+201C
    // These three are controls that joinAtControls would turn into blanks; as JSON escapes they
    // survive it, and the parser restores them.
    replaceAll(*text, "\b", "\\b");
    replaceAll(*text, "\f", "\\f");
    replaceAll(*text, "\t", "\\t");
    auto parsed = nlohmann::json::parse(joinAtControls(*text), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_structured()) return std::nullopt;
    // Done after parsing, since a raw newline put in earlier would have been cut to a blank.
    addNewLines(parsed);
    return parsed;
}

}  // namespace sandbox::testing
