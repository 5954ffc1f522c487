/*
 * Answers HTTP requests over plain sockets. The listener hands each connection to serve, which
 * reads one request, records it and picks the answer by method. Answers are built as complete
 * strings first, so that the same string can be written at once or left to the trickling thread.
 * Files, tokens, scripted faults and the request log share lock_; the answer builders take it
 * themselves, so serve must not hold it when calling them. A connection that outlives serve does
 * so as a duplicated descriptor in held_ or trickles_, which stop closes.
 */
#include "sandbox/FileStorageServer.h"

#include <nlohmann/json.hpp>

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>

#include "sandbox/MessagingServerSockets.h"

namespace sandbox {
namespace {

constexpr size_t kMaxHead = 16 * 1024;
// Counted from the last bytes received, not from the start of the request, so a slow upload may go
// on as long as data keeps coming.
constexpr auto kIdleLimit = std::chrono::seconds(5);

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The sizes must be compared as well, or "Content" would match "Content-Type" on its first 7
// characters.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string unquote(std::string value) {
    value = trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// "a: b" lines of a head (without its empty line), in order.
std::vector<std::pair<std::string, std::string>> headerLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> headers;
    size_t position = 0;
    while (position < text.size()) {
        const size_t end = std::min(text.find("\r\n", position), text.size());
        const std::string line = text.substr(position, end - position);
        // Only the first colon splits, so "a: b:c" gives "a" and "b:c"; a line without a colon is
        // skipped.
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        position = end + 2;
    }
    return headers;
}

// The parameter of a header value such as `form-data; name="file"; filename="a"`.
std::optional<std::string> headerParameter(const std::string& value, const std::string& name) {
    size_t position = value.find(';');
    while (position != std::string::npos) {
        const size_t next = value.find(';', position + 1);
        const std::string item =
            value.substr(position + 1, next == std::string::npos ? next : next - position - 1);
        const size_t equals = item.find('=');
        if (equals != std::string::npos && sameName(trim(item.substr(0, equals)), name))
            return unquote(item.substr(equals + 1));
        position = next;
    }
    return std::nullopt;
}

// The whole text must be a decimal number: "12" gives 12, while "", "12a", "-1" and a number that
// overflows give SIZE_MAX, which the callers treat as too large a body or a start beyond the file.
size_t parseCount(const std::string& text) {
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : SIZE_MAX;
}

std::string answer(int status, const std::string& reason, const std::string& body,
                   const std::string& contentType = "text/plain") {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

std::string FileStorageServer::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool FileStorageServer::Request::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& each) { return sameName(each.first, name); });
}

FileStorageServer::FileStorageServer(Options options) : options_(std::move(options)) {}

FileStorageServer::~FileStorageServer() {
    stop();
}

int FileStorageServer::start() {
    return listener_.start(options_.host, options_.port, [this](int fd) { serve(fd); });
}

void FileStorageServer::stop() {
    // The listener stops first, because serve is what adds held and trickling connections; the two
    // calls after it then close what is left.
    listener_.stop();
    releaseHeldDownloads();
    stopTrickling();
}

std::string FileStorageServer::address() const {
    return options_.host + ":" + std::to_string(port());
}

// The key is not escaped, and answerDownload looks the target up without decoding it, so both
// sides work on the same bytes.
std::string FileStorageServer::url(const std::string& key) const {
    return "http://" + address() + "/" + key;
}

std::string FileStorageServer::issueToken() {
    std::lock_guard<std::mutex> guard(lock_);
    std::string token = "upload-" + std::to_string(port()) + "-" + std::to_string(++nextToken_);
    tokens_.insert(token);
    return token;
}

void FileStorageServer::putFile(const std::string& key, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    files_[key] = bytes;
}

std::optional<std::string> FileStorageServer::file(const std::string& key) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = files_.find(key);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

void FileStorageServer::cutNextDownloadAfter(size_t bodyBytes) {
    std::lock_guard<std::mutex> guard(lock_);
    cutAfter_ = bodyBytes;
}
void FileStorageServer::setIgnoreRanges(bool ignore) {
    std::lock_guard<std::mutex> guard(lock_);
    ignoreRanges_ = ignore;
}
void FileStorageServer::setRawDownloadAnswer(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> guard(lock_);
    rawDownload_ = std::move(answer);
}
void FileStorageServer::setUploadRefusal(std::optional<std::pair<int, std::string>> statusAndReason) {
    std::lock_guard<std::mutex> guard(lock_);
    uploadRefusal_ = std::move(statusAndReason);
}

void FileStorageServer::setHoldDownloads(bool hold) {
    std::lock_guard<std::mutex> guard(lock_);
    holdDownloads_ = hold;
}

size_t FileStorageServer::heldDownloads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return held_.size();
}

// The descriptors leave held_ under the lock and are closed outside it. New ones are added at the
// back, so the front holds the oldest: with three held, a count of 2 closes the first two. The
// default SIZE_MAX is cut down to the number held.
void FileStorageServer::releaseHeldDownloads(size_t count) {
    std::vector<int> released;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const size_t taken = std::min(count, held_.size());
        released.assign(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    for (const int fd : released) {
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

void FileStorageServer::trickleNextDownloads(size_t count, std::chrono::milliseconds interval) {
    // One interval paces all trickling answers, so a new call also changes the speed of those
    // already going out.
    std::lock_guard<std::mutex> guard(lock_);
    trickleCount_ = count;
    trickleInterval_ = interval;
}

size_t FileStorageServer::tricklingDownloads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return trickles_.size();
}

// The thread is moved out under the lock but joined without it, because trickle needs lock_ to see
// the flag and return. After the join the descriptors it left behind are closed here. Clearing the
// flag at the end lets serve start a new thread for later downloads, as trickler_ is empty by
// then.
void FileStorageServer::stopTrickling() {
    std::thread trickler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        trickleStopping_ = true;
        trickler = std::move(trickler_);
    }
    trickleWake_.notify_all();
    if (trickler.joinable()) trickler.join();
    std::lock_guard<std::mutex> guard(lock_);
    for (Trickle& each : trickles_) ::close(each.fd);
    trickles_.clear();
    trickleCount_ = 0;
    trickleStopping_ = false;
}

// One byte of every trickling answer per interval; a connection whose client is gone, or
// whose answer is out, is closed.
void FileStorageServer::trickle() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!trickleStopping_) {
        if (trickles_.empty()) {
            trickleWake_.wait(guard, [this] { return trickleStopping_ || !trickles_.empty(); });
            continue;
        }
        // Only stopping ends this wait early; a download added meanwhile does not hasten the
        // round. An answer of 200 bytes at 10 ms a byte thus takes about 2 seconds.
        trickleWake_.wait_for(guard, trickleInterval_, [this] { return trickleStopping_; });
        if (trickleStopping_) break;
        for (auto each = trickles_.begin(); each != trickles_.end();) {
            // MSG_DONTWAIT keeps a client that does not read from blocking the loop while it holds
            // lock_; MSG_NOSIGNAL makes a write to a closed connection return an error instead of
            // raising SIGPIPE.
            const ssize_t sent =
                ::send(each->fd, each->answer.data() + each->sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent == 1) ++each->sent;
            // EAGAIN means the send buffer is full: the count stays as it is and the same byte is
            // tried again in the next round.
            const bool gone = (sent < 0 && errno != EAGAIN) || each->sent == each->answer.size();
            if (!gone) {
                ++each;
                continue;
            }
            ::shutdown(each->fd, SHUT_WR);
            ::close(each->fd);
            each = trickles_.erase(each);
        }
    }
}

std::vector<FileStorageServer::Request> FileStorageServer::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

size_t FileStorageServer::requestCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
}

// Walks from delimiter to delimiter. With boundary "B" and the body "--B\r\nA:
// b\r\n\r\nhi\r\n--B--", position starts at 3, the part's head ends at 9, its content "hi" runs
// from 13 to 15, and position moves to 15 + 2 + 3 = 20, where "--" ends the loop. Text before the
// first delimiter makes the body malformed; text after the closing one is ignored.
std::optional<std::vector<FileStorageServer::Part>> FileStorageServer::parseMultipart(
    const std::string& body, const std::string& boundary) {
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    if (body.compare(0, delimiter.size(), delimiter) != 0) return std::nullopt;
    std::vector<Part> parts;
    size_t position = delimiter.size();
    while (body.compare(position, 2, "--") != 0) {
        if (body.compare(position, 2, "\r\n") != 0) return std::nullopt;
        position += 2;
        const size_t headEnd = body.find("\r\n\r\n", position);
        if (headEnd == std::string::npos) return std::nullopt;
        const auto headers = headerLines(body.substr(position, headEnd - position));
        const size_t contentStart = headEnd + 4;
        const size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos) return std::nullopt;
        Part part;
        for (const auto& [name, value] : headers) {
            if (sameName(name, "Content-Disposition")) {
                // A part without a name parameter gets an empty name. fileName stays nullopt
                // without a filename, which is how answerUpload tells a file from a plain field.
                part.name = headerParameter(value, "name").value_or("");
                part.fileName = headerParameter(value, "filename");
            } else if (sameName(name, "Content-Type")) {
                part.contentType = value;
            }
        }
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        position = next + 2 + delimiter.size();
    }
    return parts;
}

// Reads until the head and the announced number of body bytes are in. Gives nullopt when the
// client is idle too long, the head does not end in time or the request line lacks its two spaces.
// A connection that closes within the body still gives a request, with the bytes that arrived.
std::optional<FileStorageServer::Request> FileStorageServer::readRequest(int fd, bool& tooLarge) {
    std::string received;
    size_t headEnd = std::string::npos;
    size_t wanted = SIZE_MAX;
    auto idleSince = std::chrono::steady_clock::now();
    char buffer[16 * 1024];
    while (!listener_.stopping() && received.size() < wanted) {
        if (std::chrono::steady_clock::now() - idleSince > kIdleLimit) return std::nullopt;
        // A short wait, so that stopping and the idle limit are checked again even when nothing
        // arrives.
        const int ready = imsocket::waitReadable(fd, 20);
        if (ready == 0) continue;
        const ssize_t count = ready < 0 ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        idleSince = std::chrono::steady_clock::now();
        received.append(buffer, static_cast<size_t>(count));
        if (headEnd != std::string::npos) continue;
        headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (received.size() > kMaxHead) return std::nullopt;
            continue;
        }
        Request probe;
        probe.headers = headerLines(received.substr(0, headEnd));
        const size_t length =
            probe.hasHeader("Content-Length") ? parseCount(probe.header("Content-Length")) : 0;
        // Tested before the sum below, because an unreadable length is SIZE_MAX and would wrap
        // around. For a body that is too large, wanted ends with the head, so the rest is not
        // waited for.
        if (length > kMaxBody) tooLarge = true;
        wanted = tooLarge ? headEnd + 4 : headEnd + 4 + length;
    }
    if (headEnd == std::string::npos) return std::nullopt;
    Request request;
    const std::string head = received.substr(0, headEnd);
    const size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string line = head.substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    const size_t secondSpace = firstSpace == std::string::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string::npos) return std::nullopt;
    request.method = line.substr(0, firstSpace);
    request.target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.headers = headerLines(lineEnd < head.size() ? head.substr(lineEnd + 2) : std::string());
    request.body = received.substr(std::min(received.size(), headEnd + 4));
    return request;
}

void FileStorageServer::serve(int fd) {
    bool tooLarge = false;
    const auto request = readRequest(fd, tooLarge);
    if (!request) {
        imsocket::writeAll(fd, answer(400, "Bad Request", "bad request"));
        return;
    }
    {
        // Recorded before the answer goes out, so a client that has its answer finds the request
        // in requests(). Oversized requests are recorded too, unreadable ones are not.
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(*request);
    }
    if (tooLarge) {
        imsocket::writeAll(fd, answer(413, "Payload Too Large", "too large"));
    } else if (request->method == "POST") {
        imsocket::writeAll(fd, answerUpload(*request));
    } else if (request->method == "GET") {
        const std::string answered = answerDownload(*request);
        std::unique_lock<std::mutex> guard(lock_);
        // Trickling takes precedence over holding. When the descriptor cannot be duplicated, the
        // answer goes out in the normal way below.
        if (trickleCount_ > 0) {
            // The listener closes its descriptor; the copy goes to the trickling thread.
            if (const int kept = ::dup(fd); kept >= 0) {
                --trickleCount_;
                trickles_.push_back({kept, answered, 0});
                if (!trickler_.joinable()) trickler_ = std::thread([this] { trickle(); });
                trickleWake_.notify_all();
                return;
            }
        }
        // Writing can block on a slow client, so lock_ is free meanwhile; holdDownloads_ and held_
        // need it again afterwards.
        guard.unlock();
        imsocket::writeAll(fd, answered);
        guard.lock();
        // The listener closes its descriptor; the copy keeps the connection open.
        if (const int kept = holdDownloads_ ? ::dup(fd) : -1; kept >= 0) {
            // Returning here skips the shutdown below, which would end the connection for the copy
            // too.
            held_.push_back(kept);
            return;
        }
    } else {
        imsocket::writeAll(fd, answer(405, "Method Not Allowed", "method not allowed"));
    }
    ::shutdown(fd, SHUT_WR);
}

std::string FileStorageServer::answerUpload(const Request& request) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (uploadRefusal_) return answer(uploadRefusal_->first, uploadRefusal_->second, "refused");
    }
    const std::string contentType = request.header("Content-Type");
    const auto boundary = headerParameter(contentType, "boundary");
    if (contentType.rfind("multipart/form-data", 0) != 0 || !boundary)
        return answer(400, "Bad Request", "not a multipart body");
    const auto parts = parseMultipart(request.body, *boundary);
    if (!parts) return answer(400, "Bad Request", "malformed multipart body");
    // These point into parts, which must stay unchanged until the answer is built. When a name
    // occurs twice, the last part wins.
    const Part* token = nullptr;
    const Part* key = nullptr;
    const Part* file = nullptr;
    for (const Part& part : *parts) {
        if (part.name == "token") token = &part;
        if (part.name == "key") key = &part;
        if (part.name == "file" && part.fileName) file = &part;
    }
    if (token == nullptr || key == nullptr || file == nullptr || key->content.empty())
        return answer(400, "Bad Request", "token, key and file are needed");
    std::lock_guard<std::mutex> guard(lock_);
    // The token stays in the set, so one token can serve several uploads.
    if (tokens_.count(token->content) == 0) return answer(401, "Unauthorized", "unknown upload token");
    files_[key->content] = file->content;
    // By default dump throws on text that is not valid UTF-8; the replace handler substitutes such
    // bytes, so the upload still gets its answer.
    const std::string body =
        nlohmann::json{{"key", key->content}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return answer(200, "OK", body, "application/json");
}

std::string FileStorageServer::answerDownload(const Request& request) {
    std::optional<size_t> cut;
    bool ignoreRanges = false;
    std::optional<std::string> file;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (rawDownload_) return *rawDownload_;
        // The first download to get here uses up the cut, even if it ends in 404 or 416. A raw
        // answer returns earlier and leaves the cut pending.
        cut = cutAfter_;
        cutAfter_.reset();
        ignoreRanges = ignoreRanges_;
        if (request.target.size() > 1 && request.target.front() == '/') {
            // Drops the slash and any query: "/a?x=1" has its '?' at 2, so substr(1, 1) gives "a".
            // Without a query, npos - 1 is still large enough to take the whole rest.
            const auto found = files_.find(request.target.substr(1, request.target.find('?') - 1));
            if (found != files_.end()) file = found->second;
        }
    }
    if (!file) return answer(404, "Not Found", "not found");
    size_t start = 0;
    const std::string range = request.header("Range");
    // Only a range with an open end counts: "bytes=5-" has 8 characters, so substr(6, 1) gives 5.
    // "bytes=5-9" is served whole, and "bytes=-" parses to SIZE_MAX and gets 416.
    if (!ignoreRanges && range.rfind("bytes=", 0) == 0 && !range.empty() && range.back() == '-') {
        start = parseCount(range.substr(6, range.size() - 7));
        if (start >= file->size()) return answer(416, "Range Not Satisfiable", "");
    }
    const std::string body = file->substr(start);
    std::string head = start > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n";
    if (start > 0)
        head += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(file->size() - 1) +
                "/" + std::to_string(file->size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // The head keeps the full Content-Length even when the body is cut, so the client can tell
    // that bytes are missing.
    return head + (cut ? body.substr(0, std::min(*cut, body.size())) : body);
}

}  // namespace sandbox
