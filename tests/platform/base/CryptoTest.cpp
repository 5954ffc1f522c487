/*
 * Checks DES in CBC mode, three Base64 decoders, digests, UUIDs and random numbers against fixed
 * vectors and round trips. Cipher text is raw bytes, so the vectors pass through Base64 on the way
 * out and back in. Decoding and deciphering report bad input as an empty optional, and the refusal
 * tests pin down exactly which input that is. The decoders differ in how they treat filling and
 * foreign characters, so one cannot replace another without changing results.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/base/Crypto.h"

using namespace base::crypto;

namespace {

// Eight characters, exactly the length of a DES key and block, so it serves as both key and IV
// without filling or cutting.
constexpr std::string_view kKey = "quorvale";

struct CipherCase {
    std::string plain;
    std::string base64;
};

// The loop variable must be unsigned: a negative char would shift to a negative index into the
// digits.
std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0xF]);
    }
    return out;
}

}  // namespace

TEST(Crypto, DesCbcMatchesTheTransportVectorsBothWays) {
    const CipherCase cases[] = {
        {"", "78shDIm1pHw="},
        {"1", "Auk0SuASOO4="},
        {"123456", "TxsV9eCNtcA="},
        {"IOS", "RGsOGbw41WY="},
        {"more", "WboflUHOJ+4="},
        {"908172k", "1LacsLAaYuw="},
        {"69135588", "FgO3tnuN+h+uS3uL+V7+IA=="},
        {"a$@$b$@$c$@$d$Q$e", "tYbKEUaUuHJA+qMjmTU3G97Wb3aEjqxp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const std::string cipher = desCbcEncrypt(c.plain, kKey, kKey);
        // Filling is added even to whole blocks. Seven characters give 8 bytes, the eight of
        // "69135588" give 8 * (1 + 1) = 16, and the 17 of the last case give 24.
        EXPECT_EQ(cipher.size(), 8 * (c.plain.size() / 8 + 1));
        EXPECT_EQ(base64Encode(cipher), c.base64);
        const auto bytes = base64Decode(c.base64);
        // An assertion rather than an expectation, because the next line dereferences the result.
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(desCbcDecrypt(*bytes, kKey, kKey), c.plain);
    }
}

TEST(Crypto, DesRoundTripsUtf8AndLongText) {
    // Characters of three and four bytes can straddle the eight-byte blocks, so the cipher must
    // work on bytes and not on characters.
    const std::string plain = "职位描述\n第二行 ✓ 😀 " + std::string(1000, 'x');
    EXPECT_EQ(desCbcDecrypt(desCbcEncrypt(plain, kKey, kKey), kKey, kKey), plain);
}

TEST(Crypto, KeyAndIvAreFilledWithZerosOrCutToEightBytes) {
    // The explicit length keeps the zero bytes. Built from the literal alone, the string would end
    // after "abc".
    const std::string shortKey("abc\0\0\0\0\0", 8);
    EXPECT_EQ(desCbcEncrypt("text", "abc", "ab"),
              desCbcEncrypt("text", shortKey, std::string("ab\0\0\0\0\0\0", 8)));
    // Only the first eight bytes of key and IV count, so both long values here act as "quorvale".
    EXPECT_EQ(desCbcEncrypt("text", "quorvale-and-more", "quorvaleXYZ"), desCbcEncrypt("text", kKey, kKey));
}

TEST(Crypto, WeakKeyStillEnciphers) {
    // The all-zero key (parity bits aside) is weak; the classic vector DES(0, 0) must hold
    // for the first block, since CBC with a zero IV starts like ECB.
    const std::string zero(8, '\0');
    const std::string cipher = desCbcEncrypt(zero, std::string(8, '\x01'), zero);
    // Eight bytes of plain text give two blocks, the second being nothing but filling. The vector
    // covers the first one only.
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(hexOf(cipher.substr(0, 8)), "8CA64DE9C1B123A7");
    EXPECT_EQ(desCbcDecrypt(cipher, std::string(8, '\x01'), zero), zero);
}

TEST(Crypto, DecryptRefusesBadLengthAndBadFilling) {
    const std::string good = desCbcEncrypt("123456", kKey, kKey);
    // Even empty text enciphers to one block of filling, so empty cipher text is never a valid
    // result and is refused.
    EXPECT_EQ(desCbcDecrypt("", kKey, kKey), std::nullopt);
    EXPECT_EQ(desCbcDecrypt(good.substr(0, 7), kKey, kKey), std::nullopt);
    EXPECT_EQ(desCbcDecrypt(good + "x", kKey, kKey), std::nullopt);
    // Deciphered with another key the filling comes out wrong.
    EXPECT_EQ(desCbcDecrypt(good, "otherkey", "otherkey"), std::nullopt);
    // A block whose plain text ends in 0 or in an inconsistent run is no PKCS#7 filling.
    for (const std::string& plainBlock :
         {std::string("1234567\0", 8), std::string("123456\x03\x02", 8), std::string("1234567\x09", 8)}) {
        // The last bytes are 0, then 2 after a 3 where two 2s are needed, then 9, which is more
        // than a block holds. The trace shows hex because these bytes do not print.
        SCOPED_TRACE(hexOf(plainBlock));
        // Enciphering a full block adds a filling block; dropping it leaves plainBlock last.
        const std::string cipher = desCbcEncrypt(plainBlock, kKey, kKey).substr(0, 8);
        EXPECT_EQ(desCbcDecrypt(cipher, kKey, kKey), std::nullopt);
    }
}

TEST(Crypto, Base64EncodesWithFillingAndNoLineBreaks) {
    // The last pair reaches the two characters beyond letters and digits: the bits of FB FF split
    // into 62, 63 and 60, written as "+", "/" and "8".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
        EXPECT_EQ(base64DecodeStrict(text), bytes);
    }
    // 200 bytes become 67 groups of four, 268 characters, long enough for an encoder that wraps
    // its lines to show it.
    const std::string longText = base64Encode(std::string(200, 'a'));
    EXPECT_EQ(longText.find('\n'), std::string::npos);
    EXPECT_EQ(base64Decode(longText), std::string(200, 'a'));
}

TEST(Crypto, Base64DecodeSkipsWhiteSpaceAndRefusesEverythingElse) {
    struct Case {
        std::string text;
        std::optional<std::string> standard;
        // The strict decoder is the looser one about filling: it ignores "=" and decodes what
        // remains. "Zg==Zg==" is read as "ZgZg", whose 24 bits are the bytes 66 06 60, and "Zm=9"
        // as "Zm9", which gives "fo" and drops two spare bits. Both decoders still refuse foreign
        // characters and a lone last character.
        std::optional<std::string> strict;
    };
    const Case cases[] = {
        {"Zm9v\r\nYmFy", "foobar", "foobar"},
        {" Z m 9 v\tYg = = ", "foob", "foob"},
        {"Zg", std::nullopt, "f"},    // missing filling
        {"Zm8", std::nullopt, "fo"},  // missing filling
        {"Zg=", std::nullopt, "f"},   // half a filling
        {"Z===", std::nullopt, std::nullopt},
        {"Zg==Zg==", std::nullopt, "f\x06`"},  // text after the filling
        {"Zm=9", std::nullopt, "fo"},          // "=" inside the text
        {"Zm9v!", std::nullopt, std::nullopt},
        {"Zm9-", std::nullopt, std::nullopt},   // URL alphabet is not the standard one
        {"Zm9vY", std::nullopt, std::nullopt},  // a lone character holds no byte
        {"plain {\"json\": 1}", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64Decode(c.text), c.standard);
        EXPECT_EQ(base64DecodeStrict(c.text), c.strict);
    }
}

TEST(Crypto, Base64DecodeSkippingForeignTakesOnlyAlphabetCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9v!YmFy", "foobar"},         // foreign character
        {"Zm9v\r\n-Ym.Fy", "foobar"},    // white space, "-" and "." skipped
        {"Zg==", "f"},                   // filling is skipped like anything else
        {"Zm9vY", "foo"},                // a lone trailing character is dropped
        {"", ""},
        {"!!!", ""},
    };
    // This decoder refuses nothing, so "!!!" and empty text give the same empty result and a
    // caller cannot tell them apart.
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64DecodeSkippingForeign(text), bytes);
    }
}

TEST(Crypto, DigestsOfKnownStrings) {
    // The expected digests are in lower case, and the comparison is exact.
    const struct {
        std::string input, md5, sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(md5Hex(c.input), c.md5);
        EXPECT_EQ(sha1Hex(c.input), c.sha1);
    }
    // The raw form holds the bytes in the order the hex text prints them, so "9001...7f72" starts
    // with 0x90 and ends with 0x72.
    const auto raw = md5("abc");
    EXPECT_EQ(raw[0], 0x90);
    EXPECT_EQ(raw[15], 0x72);
}

TEST(Crypto, UuidsAreUpperCaseVersion4AndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = uuidString();
        // Stops the test on a wrong length, since the checks below index fixed positions.
        ASSERT_EQ(id.size(), 36u);
        for (size_t k = 0; k < id.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(id[k], '-');
            } else {
                EXPECT_TRUE((id[k] >= '0' && id[k] <= '9') || (id[k] >= 'A' && id[k] <= 'F')) << id;
            }
        }
        // The first digit of the third group carries the UUID version.
        EXPECT_EQ(id[14], '4');
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Crypto, RandomNumbersVary) {
    std::set<uint32_t> seen;
    uint32_t orBits = 0;
    for (int i = 0; i < 100; ++i) {
        const uint32_t v = randomUInt32();
        seen.insert(v);
        orBits |= v;
    }
    // Leaves room for a few repeats, so chance alone does not fail the test.
    EXPECT_GT(seen.size(), 95u);
    EXPECT_EQ(orBits, 0xFFFFFFFFu);  // every bit set at least once in 100 draws
}

TEST(Crypto, ArbitraryBytesRoundTripAndArbitraryTextNeverCrashes) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(20261213);
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        // Sizes run from 0 to 39, which takes in empty input, whole blocks and every remainder
        // between them.
        const size_t size = random() % 40;
        for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random()));

        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
        EXPECT_EQ(base64DecodeStrict(base64Encode(bytes)), bytes);
        EXPECT_EQ(desCbcDecrypt(desCbcEncrypt(bytes, kKey, kKey), kKey, kKey), bytes);
        // The same bytes taken as cipher text or as Base64 text must fail cleanly, if at all.
        (void)desCbcDecrypt(bytes, kKey, kKey);
        (void)base64Decode(bytes);
        (void)base64DecodeStrict(bytes);
    }
}
