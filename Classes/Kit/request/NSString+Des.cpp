#include "Classes/Kit/request/NSString+Des.h"

#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Crypto.h"
#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"

namespace Des {
namespace {

constexpr char kDefaultCipherKey[] = "quorvale";
constexpr std::string_view kNewLineMark = "$@$";
constexpr std::string_view kQuoteMark = "$Q$";
constexpr std::string_view kFullWidthReverseSolidus = "\xEF\xBC\xBC";  // U+FF3C
constexpr std::string_view kLeftDoubleQuotationMark = "\xE2\x80\x9C";  // U+201C
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";            // U+FEFF

std::string transportKey() {
    return base::Settings::string("backend.cipherKey", kDefaultCipherKey);
}

std::string encipher(std::string_view plain, std::string_view key) {
    return base::crypto::base64Encode(base::crypto::desCbcEncrypt(plain, key, key));
}

std::string decipher(std::string_view text, std::string_view key) {
    auto bytes = base::crypto::base64Decode(text);
    if (!bytes) return {};
    auto plain = base::crypto::desCbcDecrypt(*bytes, key, key);
    if (!plain || !base::text::isValidUtf8(*plain)) return {};
    return std::move(*plain);
}

// Bytes that the unescaping must look at; every other byte is copied as it is.
enum ByteClass : unsigned char { kPlain = 0, kControl, kBackslash, kDollar, kEscapedControl, kLeadC2 };

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 0x20; ++c) classes[c] = kControl;
    classes[0x7F] = kControl;
    classes['\b'] = kEscapedControl;
    classes['\f'] = kEscapedControl;
    classes['\t'] = kEscapedControl;
    classes['\\'] = kBackslash;
    classes['$'] = kDollar;
    classes[0xC2] = kLeadC2;  // U+0080..U+009F (C1 controls) start with it
    return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = makeByteClasses();

// One pass over the text. With escapes, the answer unescaping; without, only the cut at
// control characters (where backspace, form feed and tab are controls like any other).
// Only Cc characters cut: format characters (Cf) such as the zero-width joiner inside an
// emoji sequence or a bidi mark are part of the user's text and are kept.
std::string unescape(std::string_view in, bool escapes) {
    std::string out;
    out.reserve(in.size() + in.size() / 8 + 16);
    bool pendingBlank = false;
    auto emit = [&](std::string_view piece) {
        if (pendingBlank) {
            out.push_back(' ');
            pendingBlank = false;
        }
        out.append(piece);
    };
    const size_t n = in.size();
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(in[i]);
        size_t controlLength = 0;
        switch (kByteClasses[c]) {
            case kControl:
                controlLength = 1;
                break;
            case kEscapedControl:
                if (!escapes) {
                    controlLength = 1;
                    break;
                }
                emit(c == '\b' ? "\\b" : c == '\f' ? "\\f" : "\\t");
                ++i;
                continue;
            case kBackslash:
                if (!escapes) break;
                emit(kFullWidthReverseSolidus);
                ++i;
                continue;
            case kDollar:
                if (escapes && in.substr(i, kQuoteMark.size()) == kQuoteMark) {
                    emit(kLeftDoubleQuotationMark);
                    i += kQuoteMark.size();
                    continue;
                }
                break;
            case kLeadC2:
                if (i + 1 < n) {
                    const auto next = static_cast<unsigned char>(in[i + 1]);
                    if (next >= 0x80 && next <= 0x9F) controlLength = 2;
                }
                break;
            default:
                break;
        }
        if (controlLength) {
            // A run of controls becomes one blank between pieces and nothing at the ends.
            pendingBlank = !out.empty();
            i += controlLength;
            continue;
        }
        size_t end = i + 1;
        while (end < n && kByteClasses[static_cast<unsigned char>(in[end])] == kPlain) ++end;
        emit(in.substr(i, end - i));
        i = end;
    }
    return out;
}

// The request escaping: CR LF, a lone CR and a lone LF become "$@$"; with quotes, a double
// quote becomes "$Q$".
std::string escapeForRequest(std::string_view in, bool newLines, bool quotes) {
    std::string out;
    out.reserve(in.size() + 16);
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (newLines && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
            out.append(kNewLineMark);
        } else if (quotes && c == '"') {
            out.append(kQuoteMark);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void addNewLine(std::string& text) {
    size_t at = text.find(kNewLineMark);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out.push_back('\n');
        from = at + kNewLineMark.size();
        at = text.find(kNewLineMark, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string encryptWithContent(std::string_view text, int type, std::string_view key) {
    if (type == static_cast<int>(CipherOperation::Encrypt)) return encipher(text, key);
    if (type == static_cast<int>(CipherOperation::Decrypt)) return decipher(text, key);
    return {};
}

std::string encryp(std::string_view text) {
    return encipher(escapeForRequest(text, true, true), transportKey());
}

std::string encryptWithString(const std::optional<std::string>& text) {
    return encryp(text.value_or(""));
}

std::string decryp(std::string_view text) {
    return decipher(text, transportKey());
}

std::optional<nlohmann::json> dealWithData(const std::optional<std::string>& body) {
    if (!body) return std::nullopt;
    const std::string text = decryp(*body);
    if (text.empty()) return std::nullopt;
    return decodeAnswerText(text);
}

std::optional<nlohmann::json> decodeAnswerText(std::string_view deciphered) {
    std::string text = unescape(deciphered, true);
    // A byte order mark is no longer cut away with the controls; it is not JSON either.
    std::string_view json = text;
    if (json.starts_with(kByteOrderMark)) json.remove_prefix(kByteOrderMark.size());
    auto result = base::parseJson(json);
    if (!result) return std::nullopt;
    addNewLineWithMutableContainers(*result);
    return result;
}

void addNewLineWithMutableContainers(nlohmann::json& container) {
    if (!container.is_object() && !container.is_array()) return;
    // An explicit stack: answers come from outside and may nest deeper than the call stack.
    std::vector<nlohmann::json*> pending{&container};
    while (!pending.empty()) {
        nlohmann::json* node = pending.back();
        pending.pop_back();
        for (auto& value : *node) {
            if (value.is_string()) {
                addNewLine(value.get_ref<std::string&>());
            } else if (value.is_object() || value.is_array()) {
                pending.push_back(&value);
            }
        }
    }
}

std::string replaceSpecialCharacters(std::string_view text) {
    return unescape(text, true);
}

std::string deleteSpecialCharacters(std::string_view text) {
    return unescape(text, false);
}

std::string replaceQuotationMark(std::string_view text) {
    return escapeForRequest(text, false, true);
}

std::string replaceNewLine(std::string_view text) {
    return escapeForRequest(text, true, false);
}

}  // namespace Des
