/*
 * Answers each HTTP connection with one scripted response and keeps the raw text of what was
 * asked. The listener hands a descriptor to serve(), which reads a request, records it, has
 * answer() build the bytes and writes them in one or two pieces. The setters change the script
 * from other threads, so the script and the recorded requests are shared under lock_, which is not
 * recursive: a method that holds it must not call another that takes it.
 */
#include "sandbox/NavigationServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "sandbox/MessagingServerSockets.h"

namespace sandbox {
namespace {

// The declared body length of a request head, 0 when none is given.
size_t contentLength(const std::string& head) {
    // The name is matched in exactly this case; its 15 characters are skipped, then the blanks, so
    // "Content-Length: 12" gives 12.
    const auto at = head.find("Content-Length:");
    if (at == std::string::npos) return 0;
    size_t position = at + 15;
    while (position < head.size() && head[position] == ' ') ++position;
    // Stays 0 when no digits follow or the number does not fit, as from_chars then leaves it
    // untouched.
    size_t value = 0;
    std::from_chars(head.data() + position, head.data() + head.size(), value);
    // The cap bounds how much body serve() waits for: a declared 100000 counts as 65536.
    return std::min<size_t>(value, 64 * 1024);
}

std::string hex(size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

}  // namespace

NavigationServer::NavigationServer(Options options) : options_(std::move(options)) {}

NavigationServer::~NavigationServer() {
    // The fields declared after listener_ are destroyed before it, and serve() uses them, so the
    // listener is stopped while they still exist.
    stop();
}

int NavigationServer::start() {
    return listener_.start(options_.host, options_.port, [this](int fd) { serve(fd); });
}

void NavigationServer::stop() {
    listener_.stop();
}

std::string NavigationServer::url() const {
    return "http://" + options_.host + ":" + std::to_string(port()) + "/navi.xml";
}

std::string NavigationServer::document() const {
    std::lock_guard<std::mutex> guard(lock_);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<navi><code>200</code><server>" + options_.server +
           "</server><uploadServer>" + options_.uploadServer + "</uploadServer><voipServer>" + voipServer_ +
           "</voipServer>" + (location_ ? "<location>" + *location_ + "</location>" : std::string()) +
           "</navi>";
}

void NavigationServer::setLocation(std::optional<std::string> location) {
    std::lock_guard<std::mutex> guard(lock_);
    location_ = std::move(location);
}

void NavigationServer::setServer(const std::string& server) {
    std::lock_guard<std::mutex> guard(lock_);
    options_.server = server;
}
void NavigationServer::setChunked(bool chunked) {
    std::lock_guard<std::mutex> guard(lock_);
    chunked_ = chunked;
}
void NavigationServer::setRefusal(std::optional<std::pair<int, int>> statusAndCode) {
    std::lock_guard<std::mutex> guard(lock_);
    refusal_ = statusAndCode;
}
void NavigationServer::setRawAnswer(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> guard(lock_);
    rawAnswer_ = std::move(answer);
}

void NavigationServer::setVoipServer(const std::string& voipServer) {
    std::lock_guard<std::mutex> guard(lock_);
    voipServer_ = voipServer;
}

void NavigationServer::setAnswerInTwoWrites(std::optional<std::pair<size_t, double>> firstBytesAndPause) {
    std::lock_guard<std::mutex> guard(lock_);
    twoWrites_ = firstBytesAndPause;
}

std::vector<std::string> NavigationServer::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

size_t NavigationServer::requestCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
}

void NavigationServer::serve(int fd) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[2048];
    while (std::chrono::steady_clock::now() < deadline && !listener_.stopping()) {
        // The request is complete once the head, its 4-byte blank line and the declared body are
        // in: a head of 100 bytes with a length of 12 needs 116.
        const auto headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos &&
            request.size() >= headEnd + 4 + contentLength(request.substr(0, headEnd)))
            break;
        // The short wait brings the loop back to its conditions, so a silent client delays a stop
        // by about 20 ms and not by the whole 5 seconds.
        const int ready = imsocket::waitReadable(fd, 20);
        if (ready == 0) continue;
        const ssize_t count = ready < 0 ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
        // A closed or failed connection ends the reading only; whatever arrived, even an empty
        // text, is still recorded and answered.
        if (count <= 0) break;
        request.append(buffer, static_cast<size_t>(count));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Recorded before anything is written, so a client that has its answer can already find
        // its request in requests().
        requests_.push_back(request);
    }
    // Called without the lock, since answer() takes it.
    const std::string bytes = answer();
    std::optional<std::pair<size_t, double>> twoWrites;
    {
        std::lock_guard<std::mutex> guard(lock_);
        twoWrites = twoWrites_;
    }
    // A first length of 10 in a 200-byte answer sends bytes 0 to 9, pauses, then sends the other
    // 190. A length that covers the whole answer leaves nothing for a second piece, so the answer
    // goes out at once, without the pause.
    if (twoWrites && twoWrites->first < bytes.size()) {
        imsocket::writeAll(fd, bytes.substr(0, twoWrites->first));
        // The pause is the server's behaviour under test: the second piece comes later.
        const auto resume =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(twoWrites->second);
        while (std::chrono::steady_clock::now() < resume && !listener_.stopping()) ::poll(nullptr, 0, 5);
        imsocket::writeAll(fd, bytes.substr(twoWrites->first));
    } else {
        imsocket::writeAll(fd, bytes);
    }
    ::shutdown(fd, SHUT_WR);
}

std::string NavigationServer::answer() const {
    // Built before the guard below, because document() locks the same mutex and would deadlock
    // under it.
    const std::string body = document();
    std::lock_guard<std::mutex> guard(lock_);
    // The scripts rank: raw bytes win over a refusal, and a refusal over chunking.
    if (rawAnswer_) return *rawAnswer_;
    if (refusal_) {
        const std::string text = "<navi><code>" + std::to_string(refusal_->second) + "</code></navi>";
        return "HTTP/1.1 " + std::to_string(refusal_->first) +
               " Refused\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
               std::to_string(text.size()) + "\r\n\r\n" + text;
    }
    if (chunked_) {
        std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Neither half can be empty, as the document's fixed tags always give it length; an empty
        // piece would read as the closing zero chunk. A body of 301 bytes goes out as chunks of
        // 150 and 151, announced in hex as 96 and 97.
        const size_t half = body.size() / 2;
        for (const std::string& piece : {body.substr(0, half), body.substr(half)})
            answer += hex(piece.size()) + "\r\n" + piece + "\r\n";
        return answer + "0\r\n\r\n";
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace sandbox
