/*
 * Exercises the text cipher and the text conventions around it. Outgoing text has its line breaks
 * and double quotes replaced by markers, then is enciphered with DES in CBC mode and written as
 * Base64. Incoming bodies are deciphered, cleaned of control characters, parsed as JSON and walked
 * so that "$@$" becomes a line feed. Fixed vectors pin the wire format, and answers are enciphered
 * by a separate cipher, so that an error made alike in both directions of Des still shows.
 * Failures come back as the empty text or an empty optional.
 */
#include "Classes/Kit/request/NSString+Des.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Crypto.h"
#include "platform/base/Json.h"
#include "sandbox/BackendCipher.h"
#include "tests/support/BackendTestServer.h"

namespace {

using nlohmann::json;

// The server side's cipher, written apart from the app's, enciphers answers in these tests.
std::string backendCipher(std::string_view plain) {
    return sandbox::BackendCipher("quorvale").encipher(plain);
}

struct CipherVector {
    const char* plain;
    const char* cipher;
    friend void PrintTo(const CipherVector& v, std::ostream* os) { *os << '"' << v.plain << '"'; }
};

class DesCipherVectorTest : public ::testing::TestWithParam<CipherVector> {};

TEST_P(DesCipherVectorTest, EnciphersAndDeciphersTheKnownVectors) {
    const auto& [plain, cipher] = GetParam();
    // Mode 0 enciphers and mode 1 deciphers. The short forms take their key from the settings and
    // must agree with the explicit key here.
    EXPECT_EQ(Des::encryp(plain), cipher);
    EXPECT_EQ(Des::encryptWithContent(plain, 0, "quorvale"), cipher);
    EXPECT_EQ(Des::decryp(cipher), plain);
    EXPECT_EQ(Des::encryptWithContent(cipher, 1, "quorvale"), plain);
}

// The lengths show the filling: the empty text still takes one whole block (8 bytes, 12 Base64
// characters), and "69135588", exactly 8 bytes long, needs a second block (16 bytes, 24
// characters).
INSTANTIATE_TEST_SUITE_P(
    Vectors, DesCipherVectorTest,
    ::testing::Values(CipherVector{"", "78shDIm1pHw="}, CipherVector{"1", "Auk0SuASOO4="},
                      CipherVector{"123456", "TxsV9eCNtcA="}, CipherVector{"IOS", "RGsOGbw41WY="},
                      CipherVector{"more", "WboflUHOJ+4="}, CipherVector{"908172k", "1LacsLAaYuw="},
                      CipherVector{"69135588", "FgO3tnuN+h+uS3uL+V7+IA=="}));

TEST(DesTest, RequestFormEscapesNewLinesAndQuotesBeforeEnciphering) {
    EXPECT_EQ(Des::encryp("a\r\nb\rc\nd\"e"), "tYbKEUaUuHJA+qMjmTU3G97Wb3aEjqxp");
    // Deciphering leaves the markers in place; turning "$@$" back into a line break is a later
    // step, done on the parsed answer.
    EXPECT_EQ(Des::decryp("tYbKEUaUuHJA+qMjmTU3G97Wb3aEjqxp"), "a$@$b$@$c$@$d$Q$e");
}

TEST(DesTest, AbsentTextIsSentAsTheEmptyText) {
    EXPECT_EQ(Des::encryptWithString(std::nullopt), "78shDIm1pHw=");
    EXPECT_EQ(Des::encryptWithString(std::string("1")), "Auk0SuASOO4=");
}

TEST(DesTest, WhiteSpaceInsideTheBase64TextIsSkipped) {
    EXPECT_EQ(Des::decryp("Auk0 SuAS\nOO4="), "1");
}

TEST(DesTest, KeyComesFromTheSettings) {
    kqx::testing::SettingsOverride settings(json{{"backend.cipherKey", "87654321"}});
    const std::string cipher = Des::encryp("1");
    // This is what "1" gives under the usual key, so a different result shows that the override
    // was taken up; deciphering with the explicit key then shows which key was used.
    EXPECT_NE(cipher, "Auk0SuASOO4=");
    EXPECT_EQ(Des::encryptWithContent(cipher, 1, "87654321"), "1");
    EXPECT_EQ(Des::decryp(cipher), "1");
}

TEST(DesTest, UndecipherableTextsGiveTheEmptyText) {
    const std::string key = "quorvale";
    // Eight bytes of text plus a full block of filling make 16 bytes. Cut to the first block, the
    // text deciphers to "abcdefgh", whose last byte, 'h' (104), is no possible filling length for
    // an 8-byte block.
    const std::string twoBlocks = base::crypto::desCbcEncrypt("abcdefgh", key, key);
    const std::string notUtf8 = base::crypto::desCbcEncrypt("\xff\xfe", key, key);
    const std::vector<std::string> cases = {
        "not base64!",
        "78shDIm1pHw",                                       // filling missing
        "AAAA",                                              // 3 bytes: no whole block
        base::crypto::base64Encode(twoBlocks.substr(0, 8)),  // filling is the text's 'h'
        base::crypto::base64Encode(notUtf8),                 // deciphers, but not UTF-8
        "",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Des::decryp(text), "");
    }
    EXPECT_EQ(Des::encryptWithContent("1", 7, key), "");
}

struct TextCase {
    const char* in;
    const char* out;
};

TEST(DesTest, RequestEscaping) {
    // CR LF counts as one break, but LF CR is two, and CR CR LF is a lone CR followed by a pair,
    // hence two markers. Quotes and backslashes are left to other steps.
    const TextCase newLines[] = {
        {"a\r\nb", "a$@$b"},    {"a\rb", "a$@$b"},        {"a\nb", "a$@$b"},
        {"a\n\rb", "a$@$$@$b"}, {"a\r\r\nb", "a$@$$@$b"}, {"\"x\\y\"", "\"x\\y\""},
    };
    for (const auto& [in, out] : newLines) EXPECT_EQ(Des::replaceNewLine(in), out) << in;
    const TextCase quotes[] = {{"say \"hi\"", "say $Q$hi$Q$"}, {"a\nb\\", "a\nb\\"}, {"", ""}};
    for (const auto& [in, out] : quotes) EXPECT_EQ(Des::replaceQuotationMark(in), out) << in;
}

TEST(DesTest, AnswerUnescaping) {
    // Original backslashes must be replaced before tab, backspace and form feed are written as
    // JSON escapes, or the backslashes of those new escapes would turn full-width too. "$Q$Q$"
    // shows that markers are matched from the left without overlap.
    const TextCase cases[] = {
        {"C:\\dir", "C:\uFF3Cdir"},  // backslash -> full-width reverse solidus
        {"x$Q$y", "x\u201Cy"},       // "$Q$" -> left double quotation mark
        {"$Q$Q$", "\u201CQ$"},
        {"a\bb\fc\td", "a\\bb\\fc\\td"},                               // JSON escapes of three controls
        {"a\r\n\r\nb", "a b"},                                         // a run of controls -> one blank
        {"\n\r a \n", " a "},                                          // none at the ends
        {"a\177b", "a b"},                                             // DEL
        {"a\u0085b", "a b"},                                           // a C1 control
        {"a\u00A0b", "a\u00A0b"},                                      // no-break space is no control
        {"\U0001F469\u200D\U0001F4BB", "\U0001F469\u200D\U0001F4BB"},  // ZWJ sequence kept
        {"\u200Fabc\u200C", "\u200Fabc\u200C"},                        // bidi mark and ZWNJ kept
        {"\uFEFF{}", "\uFEFF{}"},                                      // BOM kept
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Des::replaceSpecialCharacters(in), out) << in;
    EXPECT_EQ(Des::replaceSpecialCharacters(std::string("a\0\0b", 4)), "a b");
}

TEST(DesTest, DeletingSpecialCharactersCutsAtEveryControlAndNothingElse) {
    // Unlike the answer cleaning above, a tab is cut to a blank here instead of becoming an
    // escape, and backslashes and markers stay.
    const TextCase cases[] = {
        {"a\tb", "a b"},
        {"\ba\fb\t", "a b"},
        {"C:\\x $Q$", "C:\\x $Q$"},
        {"a\u200Db", "a\u200Db"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Des::deleteSpecialCharacters(in), out) << in;
}

TEST(DesTest, DecodedAnswersFollowTheBackendConventions) {
    struct Case {
        std::string deciphered;
        json expected;
    };
    // "$@$" has to survive until after parsing, because a raw line feed inside a JSON string is
    // invalid. A raw tab gets through as the escape written for it. A leading line feed is
    // dropped, which brings the BOM to the front, where the parser skips it.
    const Case cases[] = {
        {R"({"s":"x$@$y$Q$z"})", json{{"s", "x\ny\u201Cz"}}},
        {"{\"a\":\n1,\r\n\"b\"\n:\"c\"}", json{{"a", 1}, {"b", "c"}}},  // raw LF between tokens
        {"{\"t\":\"a\tb\"}", json{{"t", "a\tb"}}},                      // raw tab inside a string
        {R"({"p":"C:\dir"})", json{{"p", "C:\uFF3Cdir"}}},
        {R"({"u":"\u0041"})", json{{"u", "\uFF3Cu0041"}}},  // JSON's own escapes do not survive
        {R"([{"deep":[["$@$"]]},"n$@$"])", json::parse(R"([{"deep":[["\n"]]},"n\n"])")},
        {"{\"e\":\"\U0001F468\u200D\U0001F469\u200D\U0001F467\"}",
         json{{"e", "\U0001F468\u200D\U0001F469\u200D\U0001F467"}}},  // ZWJ family emoji intact
        {"\uFEFF{\"status\":\"1\"}", json{{"status", "1"}}},          // leading BOM
        {"\n\uFEFF[1]", json::array({1})},
    };
    for (const auto& [deciphered, expected] : cases) {
        SCOPED_TRACE(deciphered);
        auto decoded = Des::decodeAnswerText(deciphered);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, expected);
        auto viaBody = Des::dealWithData(backendCipher(deciphered));
        ASSERT_TRUE(viaBody.has_value());
        EXPECT_EQ(*viaBody, expected);
    }
}

TEST(DesTest, AnswersThatAreNoObjectOrArrayDecodeToNothing) {
    // Scalars are valid JSON but are refused, since an answer must be an object or an array; text
    // after the first value is refused too.
    const std::string notDecodable[] = {"\"text\"", "12", "null", "", "{\"a\":1", "{} {}", "{\"a\" \"b\"}"};
    for (const auto& text : notDecodable) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Des::decodeAnswerText(text).has_value());
        EXPECT_FALSE(Des::dealWithData(backendCipher(text)).has_value());
    }
}

TEST(DesTest, BodiesThatAreNotEncipheredAnswersDecodeToNothing) {
    // Plain JSON is no fallback: '{' and '"' are not Base64 characters, so it fails before any
    // parsing.
    const std::optional<std::string> bodies[] = {
        std::nullopt,
        std::string(),
        std::string(R"({"status":"1"})"),
        std::string("garbage \x01\xff"),
        std::string("78shDIm1pHw="),  // the empty text
    };
    for (const auto& body : bodies)
        EXPECT_FALSE(Des::dealWithData(body).has_value()) << body.value_or("(none)");
}

TEST(DesTest, AddNewLineWalksContainersAndLeavesOtherValues) {
    json value = json::parse(R"({"a":"1$@$2","b":[3,"$@$$@$",{"c":"x$@"}],"d":true,"e":null})");
    Des::addNewLineWithMutableContainers(value);
    EXPECT_EQ(value, json::parse(R"({"a":"1\n2","b":[3,"\n\n",{"c":"x$@"}],"d":true,"e":null})"));

    json text = "a$@$b";
    Des::addNewLineWithMutableContainers(text);
    EXPECT_EQ(text, "a$@$b");
}

// Arrays nested depth deep around inner.
std::string nestedArrays(int depth, std::string_view inner) {
    std::string text(depth, '[');
    text += inner;
    text += std::string(depth, ']');
    return text;
}

// Copying and writing a value recurse once per level: an answer nested past the limit is
// undecodable, whichever kind of container nests; one at the limit decodes in full.
TEST(DesTest, AnswersNestedPastTheDepthLimitDoNotDecode) {
    struct Case {
        std::string deciphered;
        bool decodes;
    };
    std::string deepObjects;
    for (int i = 0; i < base::kMaxJsonDepth + 1; ++i) deepObjects += "{\"a\":";
    deepObjects += "1" + std::string(base::kMaxJsonDepth + 1, '}');
    // The limit counts objects and arrays together. One object around kMaxJsonDepth - 1 arrays
    // just fits; object, array and object around the same arrays are two levels too deep. The
    // million-level texts must be refused before anything recurses over them.
    const Case cases[] = {
        {nestedArrays(base::kMaxJsonDepth, "\"$@$\""), true},
        {"{\"userInfo\":" + nestedArrays(base::kMaxJsonDepth - 1, "") + "}", true},
        {nestedArrays(base::kMaxJsonDepth + 1, ""), false},
        {"{\"status\":\"1\",\"userInfo\":[{\"URL\":" + nestedArrays(base::kMaxJsonDepth - 1, "") + "}]}",
         false},
        {deepObjects, false},
        {nestedArrays(1'000'000, ""), false},
        {std::string(1'000'000, '['), false},  // never closed
    };
    for (const auto& [deciphered, decodes] : cases) {
        SCOPED_TRACE(deciphered.substr(0, 40) + "... (" + std::to_string(deciphered.size()) + " bytes)");
        auto decoded = Des::decodeAnswerText(deciphered);
        EXPECT_EQ(decoded.has_value(), decodes);
        EXPECT_EQ(Des::dealWithData(backendCipher(deciphered)).has_value(), decodes);
        if (!decoded || !decoded->is_array()) continue;
        const json copy = *decoded;  // copies recurse: safe at the limit
        const json* inner = &copy;
        // The outermost array is level 1, so kMaxJsonDepth - 1 steps reach the innermost. Finding
        // "\n" there shows that the marker walk goes down to the last permitted level.
        for (int i = 1; i < base::kMaxJsonDepth; ++i) inner = &(*inner)[0];
        EXPECT_EQ(*inner, json::array({"\n"}));
    }
}

}  // namespace
