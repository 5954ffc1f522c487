/*
 * Starts a navigation server on loopback, sends it one fixed HTTP request and compares the raw
 * text that comes back. Each test has its own server, so the request counts start from nothing.
 * Scripted settings stay in force until they are changed, which is why a test clears one before it
 * tries the next.
 */
#include <gtest/gtest.h>

#include "sandbox/NavigationServer.h"
#include "tests/sandbox/LoopbackHttp.h"

namespace sandbox {
namespace {

using loopback::exchange;

// Content-Length must match the body: "token=a&v=1" is 11 bytes. The whole text is also compared
// with what the server recorded.
const std::string kRequest =
    "POST /navi.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 11\r\n\r\ntoken=a&v=1";

class NavigationServerTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_GT(server.start(), 0); }
    // Port 0 lets the system choose a free port, so the tests ask port() for the real one.
    NavigationServer server{{"127.0.0.1", 0, "127.0.0.1:2000", "127.0.0.1:3000"}};
};

TEST_F(NavigationServerTest, AnswersWithTheServersAndKeepsTheRequest) {
    const std::string answer = exchange(server.port(), kRequest);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(answer.find("<server>127.0.0.1:2000</server>"), std::string::npos);
    EXPECT_NE(answer.find("<uploadServer>127.0.0.1:3000</uploadServer>"), std::string::npos);
    EXPECT_NE(answer.find("</navi>"), std::string::npos);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], kRequest);
    EXPECT_EQ(server.url(), "http://127.0.0.1:" + std::to_string(server.port()) + "/navi.xml");
}

TEST_F(NavigationServerTest, ScriptsChunkedRefusedAndRawAnswers) {
    server.setChunked(true);
    std::string answer = exchange(server.port(), kRequest);
    EXPECT_NE(answer.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
    // A chunked body ends with a chunk of size zero and a blank line, five characters in all.
    EXPECT_EQ(answer.substr(answer.size() - 5), "0\r\n\r\n");
    std::string joined;
    // Undoes the chunking by hand: a hexadecimal size line, the data, then a line break. With a
    // size line "5" at offset 100, lineEnd is 101, the data starts at 103 and the next size line
    // is at 110.
    for (size_t at = answer.find("\r\n\r\n") + 4;;) {
        const size_t lineEnd = answer.find("\r\n", at);
        const size_t size = std::stoul(answer.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0) break;
        joined += answer.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    EXPECT_EQ(joined, server.document());
    server.setChunked(false);

    server.setRefusal(std::make_pair(401, 403));
    answer = exchange(server.port(), kRequest);
    // The first number of the pair becomes the HTTP status and the second the code inside the
    // document.
    EXPECT_EQ(answer.rfind("HTTP/1.1 401 ", 0), 0u);
    EXPECT_NE(answer.find("<code>403</code>"), std::string::npos);
    server.setRefusal(std::nullopt);

    server.setRawAnswer("HTTP/1.1 500 Oops\r\n\r\n");
    EXPECT_EQ(exchange(server.port(), kRequest), "HTTP/1.1 500 Oops\r\n\r\n");
    // Chunked, refused and raw answers each count as one request, so scripting an answer does not
    // bypass the recording.
    EXPECT_EQ(server.requestCount(), 3u);
}

// Tests set the live-location settings the document carries, or leave them out.
TEST_F(NavigationServerTest, CarriesTheLocationSettingsTestsSet) {
    EXPECT_NE(exchange(server.port(), kRequest)
                  .find(std::string("<location>") + NavigationServer::kDefaultLocation + "</location>"),
              std::string::npos);
    server.setLocation(R"({"configure":1,"conversationTypes":[2],"maxParticipant":8,"refreshInterval":3})");
    EXPECT_NE(exchange(server.port(), kRequest)
                  .find(R"(<location>{"configure":1,"conversationTypes":[2],"maxParticipant":8,"refreshInterval":3})"
                        "</location></navi>"),
              std::string::npos);
    server.setLocation(std::nullopt);
    const std::string answer = exchange(server.port(), kRequest);
    // Without a setting the element is missing altogether, not empty, and voipServer becomes the
    // last one in the document.
    EXPECT_EQ(answer.find("<location>"), std::string::npos);
    EXPECT_NE(answer.find("<voipServer></voipServer></navi>"), std::string::npos);
}

}  // namespace
}  // namespace sandbox
