/*
 * Checks how CHttpResponse takes an HTTP answer that arrives in arbitrary pieces: header lookup,
 * joining with resumed bytes, refusals and the growth of the body buffer. A test builds the raw
 * answer as a string, passes it to Feed() and then reads the outcome back through GetFault(),
 * Total(), Body() and the other getters. FeedInPieces makes the cuts, and BodyText turns the kept
 * content into a string for comparing. A response carries its state from one piece to the next, so
 * each answer gets a fresh object, which receives any resumed bytes at construction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "im/engine/CHttpResponse.h"

namespace Vexaro {
namespace {

using Fault = CHttpResponse::Fault;

// Feeds the answer cut into random pieces (the same cuts for the same seed).
void FeedInPieces(CHttpResponse& response, const std::string& answer, unsigned seed) {
    std::mt19937 random(seed);
    size_t at = 0;
    while (at < answer.size()) {
        // A piece is 1 to 700 bytes, clipped to what is left, so it is never empty and the loop
        // moves on. The 5063-byte answer of the first test needs at least 8 pieces.
        const size_t piece = std::min<size_t>(answer.size() - at, 1 + random() % 700);
        // A refused piece ends the feeding without a word, so the caller has to ask GetFault()
        // afterwards.
        if (!response.Feed(reinterpret_cast<const uint8_t*>(answer.data() + at), piece)) return;
        at += piece;
    }
}

// The length comes from BodyBytes(), because Body().size() also counts the 0 byte kept after the
// content.
std::string BodyText(const CHttpResponse& response) {
    return std::string(reinterpret_cast<const char*>(response.Body().data()),
                       static_cast<size_t>(response.BodyBytes()));
}

TEST(CHttpResponseTest, AWholeAnswerArrivesTheSameInAnyPieces) {
    std::string body(5000, '\0');
    // As 7 is odd, the bytes run through all 256 values before repeating. 0, CR and LF are among
    // them, so the content must be counted, not scanned for an end.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    const std::string answer =
        "HTTP/1.1 200 OK\r\ncontent-length: 5000\r\nAccept-Ranges: bytes\r\n\r\n" + body;
    for (unsigned seed = 0; seed < 50; ++seed) {
        CHttpResponse response;
        FeedInPieces(response, answer, seed);
        ASSERT_EQ(response.GetFault(), Fault::None) << seed;
        EXPECT_EQ(response.Status(), 200);
        EXPECT_TRUE(response.BodyComplete());
        EXPECT_EQ(response.Total(), 5000);
        EXPECT_EQ(BodyText(response), body);
        // The body buffer keeps one 0 byte after the content.
        ASSERT_EQ(response.Body().size(), 5001u);
        EXPECT_EQ(response.Body().back(), 0);
        // The name is sent in mixed case and asked for in capitals: the lookup ignores case. An
        // absent header gives nullopt, not an empty string.
        EXPECT_EQ(response.Header("ACCEPT-RANGES"), "bytes");
        EXPECT_EQ(response.Header("Content-Range"), std::nullopt);
    }
}

TEST(CHttpResponseTest, ResumedBytesJoinOnlyAnAnswerThatContinuesThem) {
    const std::string whole(5000, 'w');
    // A different letter from the one in whole, so the joined body shows which bytes were resumed
    // and which were received.
    const std::string resumed(1000, 'r');
    struct Case {
        const char* name;
        std::string answer;
        Fault fault;
        std::string body;
    };
    // A 206 must start exactly at the resumed count: 1000 held bytes plus 1000-4999 make 5000. A
    // 200 replaces the held bytes. The last case starts at 1000 as it should, but its range ends
    // before it starts. A mismatch leaves the body empty, without even the resumed bytes.
    const Case cases[] = {
        {"206 from the resumed count",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-4999/5000\r\nContent-Length: "
         "4000\r\n\r\n" +
             whole.substr(1000),
         Fault::None, resumed + whole.substr(1000)},
        {"200 with the whole content", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + whole, Fault::None,
         whole},
        {"206 from another offset",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 500-4999/5000\r\n\r\n" + whole.substr(500),
         Fault::RangeMismatch, ""},
        {"206 without a range", "HTTP/1.1 206 Partial Content\r\nContent-Length: 4000\r\n\r\n",
         Fault::RangeMismatch, ""},
        {"206 starting past the end",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-999/1000\r\n\r\n", Fault::RangeMismatch,
         ""},
    };
    for (const Case& each : cases) {
        CHttpResponse response(resumed);
        FeedInPieces(response, each.answer, 7);
        EXPECT_EQ(response.GetFault(), each.fault) << each.name;
        EXPECT_EQ(BodyText(response), each.body) << each.name;
        EXPECT_EQ(response.BodyComplete(), each.fault == Fault::None) << each.name;
    }
}

TEST(CHttpResponseTest, RefusesAnswersItCannotHoldSafely) {
    struct Case {
        const char* name;
        std::string answer;
        Fault fault;
    };
    // The size limit is judged from the header alone, as that case sends no body byte. Its
    // 99999999999 does not fit in 32 bits. The compressed case is refused although its length is
    // right.
    const Case cases[] = {
        {"longer than announced", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcdefgh", Fault::Overflow},
        {"more after a complete body",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc" + std::string(9000, 'x'), Fault::Overflow},
        {"not http", "SMTP/1.0 200 OK\r\n\r\n", Fault::NotHttp},
        {"no status", "HTTP/1.1 OK\r\n\r\n", Fault::NotHttp},
        {"endless header", "HTTP/1.1 200 OK\r\n" + std::string(5000, 'h'), Fault::HeaderTooLong},
        {"announced size above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
         Fault::TooLarge},
        {"compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
         Fault::Encoded},
    };
    for (const Case& each : cases) {
        CHttpResponse response;
        FeedInPieces(response, each.answer, 3);
        EXPECT_EQ(response.GetFault(), each.fault) << each.name;
        EXPECT_FALSE(response.BodyComplete()) << each.name;
        EXPECT_TRUE(response.Body().empty()) << each.name;
        // A fault is final: even one further byte is refused.
        EXPECT_FALSE(response.Feed(reinterpret_cast<const uint8_t*>("x"), 1)) << each.name;
    }
}

TEST(CHttpResponseTest, TheBodyGrowsWithWhatArrivedNotWithWhatWasAnnounced) {
    const auto feed = [](CHttpResponse& response, const std::string& bytes) {
        return response.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    const std::string cap = std::to_string(CHttpResponse::kMaxBodyBytes);
    CHttpResponse atCap;
    // A size of exactly the limit is accepted. Only 12 bytes follow, and the buffer must stay at
    // its first size whatever the header promised.
    ASSERT_TRUE(feed(atCap, "HTTP/1.1 200 OK\r\nContent-Length: " + cap + "\r\n\r\ntwelve bytes"));
    EXPECT_EQ(atCap.Total(), CHttpResponse::kMaxBodyBytes);
    EXPECT_EQ(BodyText(atCap), "twelve bytes");
    EXPECT_LE(atCap.Body().capacity(), CHttpResponse::kFirstBodyBytes);

    CHttpResponse aboveCap;
    // The total after the slash decides, not the 10 bytes of this range: one above the limit is
    // too large, and no buffer remains allocated.
    EXPECT_FALSE(feed(aboveCap, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/" +
                                    std::to_string(CHttpResponse::kMaxBodyBytes + 1) + "\r\n\r\n0123456789"));
    EXPECT_EQ(aboveCap.GetFault(), Fault::TooLarge);
    EXPECT_EQ(aboveCap.Body().capacity(), 0u);

    // Piece by piece, the buffer stays within twice what arrived and ends as the whole body
    // and its 0 byte; resumed bytes count as arrived.
    std::string body(1'000'000, '\0');
    // i * 13 alone repeats every 256 bytes, which would make all the full 4096-byte pieces below
    // identical. The i / 4099 term shifts the pattern, so a swapped or repeated piece shows.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + i / 4099);
    const std::string resumed = body.substr(0, 300'000);
    CHttpResponse growing(resumed);
    ASSERT_TRUE(
        feed(growing, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 300000-999999/1000000\r\n\r\n"));
    for (size_t at = resumed.size(); at < body.size(); at += 4096) {
        ASSERT_TRUE(feed(growing, body.substr(at, 4096)));
        const auto arrived = static_cast<size_t>(growing.BodyBytes());
        // The + 1 is the 0 byte after the content. After the first piece 304096 bytes have
        // arrived, so the capacity may reach 608194, or kFirstBodyBytes if that is greater.
        ASSERT_LE(growing.Body().capacity(), std::max(2 * (arrived + 1), CHttpResponse::kFirstBodyBytes))
            << arrived;
    }
    ASSERT_TRUE(growing.BodyComplete());
    EXPECT_EQ(BodyText(growing), body);
    ASSERT_EQ(growing.Body().size(), body.size() + 1);
    EXPECT_EQ(growing.Body().back(), 0);
}

TEST(CHttpResponseTest, AnswersWithoutABodyToKeepCarryTheirStatusAndSize) {
    // A 404 is no fault, yet its text is not kept and the resumed bytes are dropped too.
    // Accepted() tells it from a usable answer, so GetFault() alone is not enough.
    CHttpResponse missing("kept");
    FeedInPieces(missing, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 1);
    EXPECT_EQ(missing.GetFault(), Fault::None);
    EXPECT_EQ(missing.Status(), 404);
    EXPECT_EQ(missing.Reason(), "Not Found");
    EXPECT_FALSE(missing.Accepted());
    EXPECT_TRUE(missing.Body().empty());

    CHttpResponse unsized;
    // Without a Content-Length the total reads 0 and the bytes that follow are not kept, again
    // without a fault.
    FeedInPieces(unsized, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome bytes", 1);
    EXPECT_EQ(unsized.GetFault(), Fault::None);
    EXPECT_TRUE(unsized.HeaderComplete());
    EXPECT_EQ(unsized.Total(), 0);
    EXPECT_TRUE(unsized.Body().empty());
}

}  // namespace
}  // namespace Vexaro
