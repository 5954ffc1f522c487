/*
 * Pins down the backend's text encryption: PKCS#7-padded blocks of eight bytes, written as Base64,
 * under a key cut to eight bytes. Fixed vectors hold the server's cipher and the client's codec to
 * the same results, and further tests send UTF-8 text from one to the other in both directions. A
 * text that cannot be deciphered gives no value, which callers can tell from a valid text that is
 * empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "sandbox/BackendCipher.h"
#include "tests/sandbox/ClientCodec.h"

namespace sandbox {
namespace {

struct Vector {
    const char* plain;
    const char* cipherText;
};

// Computed apart from both codecs.
constexpr Vector kVectors[] = {
    {"", "78shDIm1pHw="},
    {"1", "Auk0SuASOO4="},
    {"123456", "TxsV9eCNtcA="},
    {"IOS", "RGsOGbw41WY="},
    {"more", "WboflUHOJ+4="},
    {"908172k", "1LacsLAaYuw="},
    {"69135588", "FgO3tnuN+h+uS3uL+V7+IA=="},
    {"a$@$b$@$c$@$d$Q$e", "tYbKEUaUuHJA+qMjmTU3G97Wb3aEjqxp"},
};

TEST(BackendCipher, MatchesKnownVectorsBothWays) {
    BackendCipher cipher("quorvale");
    ASSERT_TRUE(cipher.valid());
    for (const auto& vector : kVectors) {
        SCOPED_TRACE(vector.plain);
        EXPECT_EQ(cipher.encipher(vector.plain), vector.cipherText);
        EXPECT_EQ(cipher.decipher(vector.cipherText), std::string(vector.plain));
        EXPECT_EQ(testing::clientEncipher(vector.plain), vector.cipherText);
    }
}

TEST(BackendCipher, GrowsByWholeBlocksAndRoundTripsUtf8) {
    BackendCipher cipher("quorvale");
    for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 100u}) {
        const std::string plain(n, 'x');
        const auto raw = BackendCipher::base64Decode(cipher.encipher(plain));
        ASSERT_TRUE(raw);
        // Padding adds at least one byte, so a full block grows by another: 7 bytes give 8, 8 give
        // 16 and 100 give 104.
        EXPECT_EQ(raw->size(), 8 * (n / 8 + 1)) << n;
    }
    const std::string chinese = "珠宝设计师 \xF0\x9F\x92\x8E 上海";
    EXPECT_EQ(cipher.decipher(cipher.encipher(chinese)), chinese);
    EXPECT_EQ(testing::clientDecipher(cipher.encipher(chinese)), chinese);
    EXPECT_EQ(cipher.decipher(testing::clientEncipher(chinese)), chinese);
}

TEST(BackendCipher, UndecipherableTextsReadAsNothing) {
    BackendCipher cipher("quorvale");
    const std::string wrongKey = testing::clientEncipher("123456", "otherkey");
    const std::string latin1 = testing::clientEncipher("caf\xE9");  // not UTF-8 once deciphered
    // Its first eight characters, used as the truncated case below, are valid Base64 but hold six
    // bytes, less than a block.
    const std::string oneBlock = "78shDIm1pHw=";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"foreign character", "78shDIm1pHw*"},
        {"url-safe alphabet", "WboflUHOJ-4="},
        {"missing filling", "78shDIm1pHw"},
        {"data after filling", "78shDIm1pHw=AAAA"},
        {"not whole blocks", "QUJDRA=="},
        {"wrong key, bad PKCS#7", wrongKey},
        {"plain JSON", R"({"status":"1"})"},
        {"not UTF-8", latin1},
        {"truncated block", oneBlock.substr(0, 8)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cipher.decipher(c.text), std::nullopt) << c.name;
    }
}

TEST(BackendCipher, SkipsWhiteSpaceInsideBase64) {
    BackendCipher cipher("quorvale");
    EXPECT_EQ(cipher.decipher("78sh DIm1\r\npHw=\n"), std::string());
    EXPECT_EQ(cipher.decipher(" FgO3tnuN+h+u\tS3uL+V7+IA== "), std::string("69135588"));
}

TEST(BackendCipher, KeyTakesItsFirstEightBytes) {
    EXPECT_FALSE(BackendCipher("short").valid());
    // An empty result can stand for an unusable key because a valid key turns even an empty text
    // into one block.
    EXPECT_EQ(BackendCipher("short").encipher("x"), "");
    EXPECT_EQ(BackendCipher("quorvale-and-more").encipher("1"), "Auk0SuASOO4=");
    // This key differs from the usual one in its eighth byte alone, so that byte must count too.
    EXPECT_NE(BackendCipher("quorvalf").encipher("1"), "Auk0SuASOO4=");
}

}  // namespace
}  // namespace sandbox
