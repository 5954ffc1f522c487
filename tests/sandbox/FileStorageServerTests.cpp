/*
 * Tests a file storage server in the test's own process: uploads checked by token, downloads whole
 * or from a byte range, and faults a test can script. upload() and get() build raw request text,
 * exchange() carries it to the server's port, and the tests compare the answer with what the
 * server recorded. TrickleReader replaces exchange() where an answer must be watched while it is
 * still arriving. Files, recorded requests and scripted faults build up in the fixture's server,
 * so the steps inside a test depend on their order.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "sandbox/FileStorageServer.h"
#include "tests/sandbox/LoopbackHttp.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using loopback::exchange;

std::string body(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// The dashes belong to the boundary itself: with the "--" that multipart adds, a delimiter line
// reads ----XYZ and the closing one ----XYZ--.
const std::string kBoundary = "--XYZ";

// extra must bring its own CRLF, because the CRLF written after it is the blank line that ends the
// part's headers.
std::string part(const std::string& disposition, const std::string& content, const std::string& extra = "") {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n" + extra + "\r\n" +
           content + "\r\n";
}

std::string upload(const std::string& token, const std::string& key, const std::string& file) {
    const std::string content =
        part("name=\"token\"", token) + part("name=\"key\"", key) +
        part("name=\"file\"; filename=\"" + key + "\"", file, "Content-Type: image_jpeg\r\n") + "--" +
        kBoundary + "--";
    return "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
}

std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

class FileStorageServerTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture, and so a new server, for each test. A failed assertion here
    // keeps the test body from running.
    void SetUp() override { ASSERT_GT(server.start(), 0); }
    FileStorageServer server{{}};
};

TEST_F(FileStorageServerTest, StoresAMultipartUploadUnderItsKeyForAnIssuedToken) {
    // The explicit length of 8 keeps the bytes from the NUL on, which a plain literal would lose.
    // The CRLF and two dashes resemble a delimiter without being one, so a parser that split there
    // would cut the file short.
    const std::string file("a\r\n--b\0c", 8);
    // rfind from position 0 can match only at the start, so a result of 0 means the answer begins
    // with this text.
    EXPECT_EQ(exchange(server.port(), upload("forged", "k1", file)).rfind("HTTP/1.1 401 ", 0), 0u);
    EXPECT_FALSE(server.file("k1"));

    const std::string answer = exchange(server.port(), upload(server.issueToken(), "k1", file));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(server.file("k1"), file);
    // The refused upload was recorded as well, which puts the accepted one at index 1.
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].header("content-type"), "multipart/form-data; boundary=" + kBoundary);

    const auto parts = FileStorageServer::parseMultipart(server.requests()[1].body, kBoundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[2].name, "file");
    EXPECT_EQ((*parts)[2].fileName, "k1");
    EXPECT_EQ((*parts)[2].contentType, "image_jpeg");
    EXPECT_FALSE(FileStorageServer::parseMultipart("--" + kBoundary + "\r\nno end", kBoundary));

    // The token is freshly issued, so the 403 comes from the scripted refusal and not from the
    // token check.
    server.setUploadRefusal(std::make_pair(403, std::string("Forbidden")));
    EXPECT_EQ(exchange(server.port(), upload(server.issueToken(), "k2", "x"))
                  .rfind("HTTP/1.1 403 Forbidden\r\n", 0),
              0u);
}

TEST_F(FileStorageServerTest, ServesFilesWholeOrFromARangeAndScriptsFaults) {
    server.putFile("f", "0123456789");
    std::string answer = exchange(server.port(), get("/f"));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(answer.find("Accept-Ranges: bytes\r\n"), std::string::npos);
    EXPECT_EQ(body(answer), "0123456789");

    // From offset 4 of 10 bytes the range runs to 9, which makes 6 bytes. The query string plays
    // no part in finding the file.
    answer = exchange(server.port(), get("/f?v=1", "Range: bytes=4-\r\n"));
    EXPECT_EQ(answer.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u);
    EXPECT_NE(answer.find("Content-Range: bytes 4-9/10\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Content-Length: 6\r\n"), std::string::npos);
    EXPECT_EQ(body(answer), "456789");
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=4-");

    // The last byte sits at offset 9, so a range from 10 has nothing to give.
    EXPECT_EQ(exchange(server.port(), get("/f", "Range: bytes=10-\r\n")).rfind("HTTP/1.1 416 ", 0), 0u);
    EXPECT_EQ(exchange(server.port(), get("/other")).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);

    // The header still promises 10 bytes while 3 arrive, as when a connection drops. One download
    // uses the cut up, so the next is whole.
    server.cutNextDownloadAfter(3);
    answer = exchange(server.port(), get("/f"));
    EXPECT_NE(answer.find("Content-Length: 10\r\n"), std::string::npos);
    EXPECT_EQ(body(answer), "012");
    EXPECT_EQ(body(exchange(server.port(), get("/f"))), "0123456789");

    server.setIgnoreRanges(true);
    answer = exchange(server.port(), get("/f", "Range: bytes=4-\r\n"));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(body(answer), "0123456789");

    server.setRawDownloadAnswer("raw bytes");
    EXPECT_EQ(exchange(server.port(), get("/f")), "raw bytes");
}

// A connection that sent a request and reads its answer as it comes.
class TrickleReader {
  public:
    TrickleReader(int port, const std::string& request) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // True only if the whole request left in one send. MSG_NOSIGNAL turns a closed peer into
        // an error instead of a SIGPIPE that would end the test program.
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    }
    ~TrickleReader() { close(); }
    [[nodiscard]] bool connected() const { return connected_; }
    // Reads what has come; false once the server closed.
    bool poll() {
        char buffer[256];
        // A count of 0 means the server closed. An empty socket gives -1 at once, which counts as
        // still open, so callers poll repeatedly.
        const ssize_t count = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) received_.append(buffer, static_cast<size_t>(count));
        return count != 0;
    }
    [[nodiscard]] const std::string& received() const { return received_; }
    // Resetting fd_ lets the destructor run after a test has already closed the connection.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

TEST_F(FileStorageServerTest, ATrickledDownloadComesAByteAtATimeWhileOtherRequestsAreServed) {
    server.putFile("slow", std::string(2000, 's'));
    server.putFile("quick", "0123456789");
    // At 20 ms a byte, 2000 bytes need about 40 seconds, so this download is still running during
    // the checks below.
    server.trickleNextDownloads(1, std::chrono::milliseconds(20));
    TrickleReader slow(server.port(), get("/slow"));
    ASSERT_TRUE(slow.connected());
    ASSERT_TRUE(kqx::testing::waitFor([&] { return slow.poll() && slow.received().size() >= 2; }));
    EXPECT_EQ(slow.received().rfind("HT", 0), 0u);

    // Served in full while the slow answer is still on its way.
    EXPECT_EQ(body(exchange(server.port(), get("/quick"))), "0123456789");
    const std::string token = server.issueToken();
    EXPECT_EQ(exchange(server.port(), upload(token, "k", "picture")).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_EQ(server.tricklingDownloads(), 1u);

    // The client gives up: the server notices and stops sending.
    slow.close();
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server.tricklingDownloads() == 0; }));

    // A short answer trickles out whole, and the server then closes.
    server.trickleNextDownloads(1, std::chrono::milliseconds(1));
    TrickleReader whole(server.port(), get("/quick"));
    // End of stream is reported only after the bytes before it are read, so received() is complete
    // here.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !whole.poll(); }));
    EXPECT_EQ(body(whole.received()), "0123456789");
    EXPECT_EQ(server.tricklingDownloads(), 0u);
}

}  // namespace
}  // namespace sandbox
