/*
 * Checks lower-case digests of known inputs, given whole or in pieces, and that a digest stays
 * fixed once it has been read.
 */
#include <gtest/gtest.h>

#include <string>

#include "im/engine/Md5.h"

namespace {

TEST(Md5, FollowsTheStandardTestSuiteInLowerCase) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 80-digit input is longer than MD5's 64-byte block, so it also covers the step from one
    // block to the next.
    for (const Case& c : cases) EXPECT_EQ(Vexaro::Md5(c.input.data(), c.input.size()).HexDigest(), c.digest);
}

TEST(Md5, PiecesGiveTheDigestOfTheWholeAndLaterCallsRepeatIt) {
    Vexaro::Md5 md5("message ", 8);
    md5.Update("digest", 6);
    EXPECT_EQ(md5.HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
    // Reading the digest closes it, so these four bytes must change nothing.
    md5.Update("more", 4);
    EXPECT_EQ(md5.HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
}

}  // namespace
