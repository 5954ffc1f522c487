/*
 * Exercises the lookup that comes before a connection: an HTTP POST to a navigation server, whose
 * answer names the protocol server and is kept in a navcache file. The fixture tests connect
 * through local servers and compare the reported code and text, where code 0 comes with the user
 * id. The plain tests call the encoder, the answer parsers and the cache functions directly. The
 * navigation address, cache directory and upload server are set through static calls and shared by
 * whatever runs in the process, so tests set what they depend on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/Navigation.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/im/engine/SocketTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using NavigationTest = MessagingTest;

// The whole request is compared as one string, so the order, spelling and spacing of the headers
// are part of what is checked, not just the values.
TEST_F(NavigationTest, SendsTheRequestByteForByte) {
    InitEngine();
    // Holds a space, a slash, a plus and a two-byte UTF-8 letter, which become %20, %2F, %2B and
    // %C3%A9 in the body. Content-Length has to count the encoded body, 34 bytes here, not the raw
    // token.
    const std::string token = "to ken/+é";
    EXPECT_EQ(ConnectAndWait(token), (Report{31004, "token incorrect."}));  // unknown to the protocol server
    // Has to stop the test on failure, since the next check indexes the first request.
    ASSERT_EQ(navigation_->requests().size(), 1u);
    const std::string body = "token=to%20ken%2F%2B%C3%A9&v=2.5.2";
    EXPECT_EQ(navigation_->requests()[0],
              "POST /navi.xml HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\n"
              "Connection: close\r\n"
              "Accept: text/html, text/xml, */*;\r\n"
              "User-Agent: Vexaro\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) +
                  "\r\n"
                  "Content-type: application/x-www-form-urlencoded\r\n"
                  "appId: testappkey\r\n"
                  "\r\n" +
                  body);
}

TEST(NavigationText, PercentEncodesAllButTheUnreservedMarks) {
    EXPECT_EQ(Vexaro::PercentEncode("AZaz09-_.!~*'()"), "AZaz09-_.!~*'()");
    EXPECT_EQ(Vexaro::PercentEncode(" +/=&%\n"), "%20%2B%2F%3D%26%25%0A");
    // A byte above 0x7F may be negative as a char. It must still give exactly two hex digits,
    // without sign extension.
    EXPECT_EQ(Vexaro::PercentEncode("\xff"), "%FF");
}

TEST_F(NavigationTest, AFreshCacheMeansNoRequestAndKeepsNoToken) {
    InitEngine();
    NaviRecorder documents;
    // Registered before the first connect so that the recorder sees the document fetched by it.
    Vexaro::SetNaviDataListener(&documents);
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    EXPECT_EQ(documents.Count(), 1u);
    Vexaro::Disconnect(4);
    // Waits for the engine's threads to end before the cache file is read and the next connect
    // starts.
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));

    const std::string cache = ReadFile(CacheDirectory() + "/navcache");
    // The file identifies its owner by a key derived from the app key and token, so the token
    // itself must not appear in it.
    EXPECT_EQ(cache.find("token-a"), std::string::npos);
    // With a start position of 0, rfind can match only at the beginning. A result of 0 therefore
    // means the file opens with the app key line followed by the cache key line.
    EXPECT_EQ(
        cache.rfind(std::string("testappkey\n") + Vexaro::NavigationCacheKey("testappkey", "token-a") + "\n",
                    0),
        0u);

    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    EXPECT_EQ(navigation_->requestCount(), 1u);
    EXPECT_EQ(documents.Count(), 1u);  // not told again for a cached document
}

TEST_F(NavigationTest, AStaleCacheStandsInWhenTheServerIsDown) {
    InitEngine();
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));

    timings_.navigationCacheMaxAge = 0;  // every cached answer is stale
    ApplyTimings();
    // Stays in scope until the end of the test, so the navigation address below keeps pointing at
    // a port that refuses connections.
    sockettest::RefusingPort down;
    Vexaro::ConnectionManager::SetNavigationUrl("http://127.0.0.1:" + std::to_string(down.port()) +
                                                "/navi.xml");
    // The cached answer is too old to skip the request, but once the request fails it is used all
    // the same and the connect succeeds.
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));

    // Without a cache the same failure is reported.
    std::filesystem::remove(CacheDirectory() + "/navcache");
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    // The same failure is reported as 30002 or as 30005 depending on the second argument of
    // ConnectAndWait, so both values are checked.
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{30002, "navi:get server info error."}));
    EXPECT_EQ(ConnectAndWait("token-a", false), (Report{30005, "navi:get server info error."}));
}

TEST_F(NavigationTest, AnotherTokenIgnoresTheCache) {
    InitEngine();
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    // The cache written for token-a does not match token-b, so a second request goes out and its
    // answer replaces the file's content.
    EXPECT_EQ(ConnectAndWait("token-b"), (Report{0, "1002"}));
    EXPECT_EQ(navigation_->requestCount(), 2u);

    // Not even as a fallback: the cache now belongs to token-b.
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    sockettest::RefusingPort down;
    Vexaro::ConnectionManager::SetNavigationUrl("http://127.0.0.1:" + std::to_string(down.port()) +
                                                "/navi.xml");
    // The file holds one entry only. The answer for token-a is gone, and the one for token-b must
    // not be used for another token, so the failure is reported.
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{30002, "navi:get server info error."}));
}

TEST_F(NavigationTest, JoinsAChunkedAnswer) {
    navigation_->setChunked(true);
    InitEngine();
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
}

TEST_F(NavigationTest, ReportsRefusedAndUnusableAnswers) {
    InitEngine();
    // Each row sets either a refusal pair or a raw answer and leaves the other empty.
    struct Case {
        std::optional<std::pair<int, int>> refusal;
        std::optional<std::string> raw;
        int code;
    };
    // 401 together with 403, in either order, is reported as a bad token, 31004. 401 with 500, an
    // HTTP 500 and a reply without a status line give 30007. A 200 answer whose document names no
    // server gives 30008.
    const Case cases[] = {
        {std::make_pair(401, 403), std::nullopt, 31004},
        {std::make_pair(403, 401), std::nullopt, 31004},
        {std::make_pair(401, 500), std::nullopt, 30007},
        {std::nullopt, std::string("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n"), 30007},
        {std::nullopt, std::string("HTTP/1.1 200 OK\r\n\r\n<navi><code>200</code></navi>"), 30008},
        {std::nullopt, std::string("garbage without a status line"), 30007},
    };
    for (const Case& c : cases) {
        // Both settings are written on every pass, so an empty value clears what the previous row
        // left behind.
        navigation_->setRefusal(c.refusal);
        navigation_->setRawAnswer(c.raw);
        EXPECT_EQ(ConnectAndWait("token-a"), (Report{c.code, "navi:get server info error."})) << c.code;
        Vexaro::Disconnect(4);
        ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    }
    // None of these answers may lead to an attempt on the protocol server.
    EXPECT_EQ(server_.acceptedConnections(), 0);
}

TEST_F(NavigationTest, AServerPortOutsideThePortRangeMakesTheAnswerUnreadable) {
    InitEngine();
    const std::string host = "127.0.0.1:";
    const int port = server_.port();
    // Covers one past the highest port, zero, a negative number, no digits after the colon, and a
    // number too large even for 64 bits. Each must make the answer unreadable, 30008, instead of
    // being cut down to some usable port.
    const std::string servers[] = {
        host + std::to_string(port + 65536),  // cut to 16 bits, this would be the server itself
        host + "65536",
        host + "0",
        host + "-1",
        host,
        host + "99999999999999999999",
    };
    for (const std::string& server : servers) {
        SCOPED_TRACE(server);
        navigation_->setRawAnswer("HTTP/1.1 200 OK\r\n\r\n<navi><server>" + server + "</server></navi>");
        EXPECT_EQ(ConnectAndWait("token-a"), (Report{30008, "navi:get server info error."}));
        Vexaro::Disconnect(4);
        ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    }
    EXPECT_EQ(server_.acceptedConnections(), 0);
    // An answer that could not be read must not be cached, or later connects would pick it up
    // again.
    EXPECT_FALSE(std::filesystem::exists(CacheDirectory() + "/navcache"));

    // The same document with the real port connects, which shows that the port alone caused the
    // failures above.
    navigation_->setRawAnswer("HTTP/1.1 200 OK\r\n\r\n<navi><server>" + host + std::to_string(port) +
                              "</server></navi>");
    EXPECT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
}

TEST_F(NavigationTest, RetriesOnceWithAFreshLookupWhenTheCachedAddressIsRefused) {
    InitEngine();
    // Uses a host name instead of an address, so that a lookup takes place and its result is
    // cached in a file named after the host.
    Vexaro::ConnectionManager::SetNavigationUrl("http://localhost:" + std::to_string(navigation_->port()) +
                                                "/navi.xml");
    EXPECT_EQ(ConnectAndWait("token-a", false), (Report{0, "1001"}));
    const std::string hostFile = CacheDirectory() + "/localhost";
    // The leading newline requires the address to begin a line after the first one.
    EXPECT_NE(ReadFile(hostFile).find("\n127.0.0.1"), std::string::npos);
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));

    // Without this the connect below would be served from navcache and send no navigation request
    // at all.
    std::filesystem::remove(CacheDirectory() + "/navcache");
    navigation_->setRefusal(std::make_pair(401, 403));
    EXPECT_EQ(ConnectAndWait("token-a", false), (Report{31004, "navi:get server info error."}));
    // One request came from the first connect and two from the second, 1 + 2 = 3.
    EXPECT_EQ(navigation_->requestCount(), 3u);  // the refused request was repeated once
    // The refusal also discards the cached address, so the host file is gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(hostFile));
}

TEST(NavigationAnswerText, ParsesStatusBodiesAndCodes) {
    struct Case {
        std::string text;
        int status;
        int answerCode;
        std::string body;
    };
    // The document is cut out of surrounding text, and one without its closing tag runs to the
    // end. Chunks of 4 and 3 bytes join to "<navi/>", while a chunk size too large for 64 bits
    // yields just the bytes present, "ab". The code element is read even where there is no
    // document, and text without an HTTP status line gives status 0.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\nxx<navi><server>a:1</server></navi>yy", 200, 0,
         "<navi><server>a:1</server></navi>"},
        {"HTTP/1.1 200 OK\r\n\r\n<navi><server>a:1", 200, 0, "<navi><server>a:1"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n<nav\r\n3\r\ni/>\r\n0\r\n\r\n", 200, 0,
         "<navi/>"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\nab", 200, 0, "ab"},
        {"HTTP/1.1 401 No\r\n\r\n<code>403</code>", 401, 403, ""},
        {"HTTP/1.1 200 OK\r\n\r\nno document", 200, 0, ""},
        {"FTP nonsense", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const Vexaro::NavigationAnswer answer = Vexaro::ParseNavigationAnswer(c.text);
        EXPECT_EQ(answer.status, c.status) << c.text;
        EXPECT_EQ(answer.answerCode, c.answerCode) << c.text;
        EXPECT_EQ(answer.body, c.body) << c.text;
    }
}

// ParseServerInfo returns 0 and fills host and port, and as a side effect stores the upload server
// in ConnectionManager. Blanks and newlines around the server text are trimmed.
TEST(NavigationAnswerText, TrimsTheServerAndSetsTheUploadServer) {
    std::string host;
    int port = 0;
    EXPECT_EQ(
        Vexaro::ParseServerInfo(
            "<navi><server> 10.0.0.1:8443 \n</server><uploadServer>up.example:81</uploadServer>", host, port),
        0);
    EXPECT_EQ(host, "10.0.0.1");
    EXPECT_EQ(port, 8443);
    EXPECT_EQ(Vexaro::ConnectionManager::UploadHost(), "up.example");
    EXPECT_EQ(Vexaro::ConnectionManager::UploadPort(), 81);
    // An upload server whose port is no port is not taken; neither is such a server.
    EXPECT_EQ(Vexaro::ParseServerInfo("<navi><server>10.0.0.2:65616</server><uploadServer>up.other:65617"
                                      "</uploadServer>",
                                      host, port),
              30008);
    // Both ports are chosen to look valid when cut to 16 bits: 65616 - 65536 = 80 and 65617 -
    // 65536 = 81. On rejection the output parameters and the stored upload server keep their
    // earlier values.
    EXPECT_EQ(host, "10.0.0.1");
    EXPECT_EQ(port, 8443);
    EXPECT_EQ(Vexaro::ConnectionManager::UploadHost(), "up.example");
    EXPECT_EQ(Vexaro::ConnectionManager::UploadPort(), 81);
    EXPECT_EQ(Vexaro::ParseServerInfo("<navi><server>  </server></navi>", host, port), 30008);
    EXPECT_EQ(Vexaro::ParseServerInfo("", host, port), 30008);
    EXPECT_EQ(Vexaro::ExtractTagText("<a> x </a>", "<a>", "</a>"), "x");
    // Without the closing tag the result is empty, not the rest of the text.
    EXPECT_EQ(Vexaro::ExtractTagText("<a> x", "<a>", "</a>"), "");
}

TEST(NavigationCache, BelongsToOneAppKeyAndTokenAndAges) {
    const std::string directory = kqx::testing::sandboxHome() + "/cache";
    std::filesystem::create_directories(directory);
    // This test has no fixture, so it has to create the directory and point the engine at it
    // before using the cache.
    Vexaro::ConnectionManager::SetCacheDirectory(directory);
    Vexaro::WriteNavigationCache("key", "token", "<navi>doc</navi>");
    std::string xml;
    EXPECT_TRUE(Vexaro::ReadNavigationCache("key", "token", xml));
    EXPECT_EQ(xml, "<navi>doc</navi>");
    // Cleared so that the check below proves a mismatching key hands out nothing, unlike a
    // matching entry that is merely too old.
    xml.clear();
    EXPECT_FALSE(Vexaro::ReadNavigationCache("key", "other", xml));
    EXPECT_TRUE(xml.empty());
    EXPECT_FALSE(Vexaro::ReadNavigationCache("other", "token", xml));

    // Written by hand in the file's layout: app key, cache key, time stamp, then the document. The
    // stamp lies 7201 in the past, which is enough to count as stale.
    std::ofstream(directory + "/navcache") << "key\n"
                                           << Vexaro::NavigationCacheKey("key", "token") << "\n"
                                           << (Vexaro::CacheStampNow() - 7201) << "\n<navi>old</navi>";
    EXPECT_FALSE(Vexaro::ReadNavigationCache("key", "token", xml));
    EXPECT_EQ(xml, "<navi>old</navi>");  // handed out as a fallback
    // The third line holds text where the time stamp belongs, so the entry must be refused.
    std::ofstream(directory + "/navcache") << "key\n"
                                           << Vexaro::NavigationCacheKey("key", "token") << "\n<navi>\nx";
    xml.clear();
    EXPECT_FALSE(Vexaro::ReadNavigationCache("key", "token", xml));
    std::ofstream(directory + "/navcache") << "key\nno more lines";
    EXPECT_FALSE(Vexaro::ReadNavigationCache("key", "token", xml));
}

}  // namespace
}  // namespace messagingtest
