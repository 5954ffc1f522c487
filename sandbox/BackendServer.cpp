/*
 * Serves enciphered API calls and plain pages over HTTP, records the API requests and lets a
 * caller hold their answers back. A worker takes a connection, keeps each request head as received
 * and lets the HTTP library parse and route the request. An API call becomes a BackendRequest with
 * deciphered parameters, is recorded, goes to its handler, and is then delayed or held if asked
 * before the answer leaves. Pages are chosen by path prefix and are neither recorded nor held. One
 * mutex guards the state that workers and callers share; handlers run without it.
 */
#include "sandbox/BackendServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "sandbox/BackendCipher.h"
#include "sandbox/BackendText.h"

namespace sandbox {
namespace {

// The groups are the service, the controller and the action, read back in readRequest(). The last
// two are one path segment each, so a GET of "/home/api/a/b/c" does not match and is served as a
// page.
constexpr const char* kPathPattern = R"(/(center|community|home|contacts)/api/([^/]+)/([^/]+))";

// Headers that HTTP clients add on their own, and the pseudo headers the HTTP library puts
// beside the received ones: none of them is a parameter.
bool isStandardHeader(const std::string& name) {
    static constexpr std::array kNames = {"Host",
                                          "Content-Length",
                                          "Content-Type",
                                          "Accept",
                                          "Accept-Encoding",
                                          "Accept-Language",
                                          "Accept-Charset",
                                          "User-Agent",
                                          "Expect",
                                          "Connection",
                                          "Keep-Alive",
                                          "Transfer-Encoding",
                                          "TE",
                                          "Trailer",
                                          "Upgrade",
                                          "Cache-Control",
                                          "Pragma",
                                          "Cookie",
                                          "Authorization",
                                          "Proxy-Authorization",
                                          "Proxy-Connection",
                                          "Content-Encoding",
                                          "REMOTE_ADDR",
                                          "REMOTE_PORT",
                                          "LOCAL_ADDR",
                                          "LOCAL_PORT"};
    // HTTP header names are case-insensitive, so "host" must be recognised as well as "Host";
    // otherwise it would be deciphered as a parameter.
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](const char* known) { return strcasecmp(known, name.c_str()) == 0; });
}

bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// kPathPattern lets just four names through, so the fallback stands for "center".
Service serviceFromName(const std::string& name) {
    if (name == "community") return Service::Community;
    if (name == "home") return Service::Home;
    if (name == "contacts") return Service::Contacts;
    return Service::Center;
}

std::string handlerKey(const std::string& controller, const std::string& action) {
    return controller + "/" + action;
}

// The header block of the request being served on this thread, as it came off the socket.
thread_local const std::string* tRawHead = nullptr;

// A socket stream that reads each request head whole before the HTTP library parses it, and
// keeps it. The library drops headers whose value is empty and percent-decodes the others;
// our parameters need both exactly as sent, so they are read from the kept head instead. It
// also refuses a POST that has neither Content-Length nor chunked coding, which HTTP reads as
// an empty body; such a head gets "Content-Length: 0" before the library sees it.
class CapturingStream : public httplib::Stream {
  public:
    // Bounds what readHead() buffers while it looks for the blank line: past 1 MiB without one it
    // stops reading, and head() stays empty.
    static constexpr std::size_t kMaxHead = 1 << 20;

    CapturingStream(int sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}

    // True when bytes beyond those already handed out are here, such as the start of a pipelined
    // request. poll() on the socket would not report them.
    bool hasBuffered() const { return next_ < buffer_.size(); }

    // Reads until the head of the next request is buffered (or the peer stops sending).
    void readHead() {
        head_.clear();
        std::size_t end;
        while ((end = headEnd()) == std::string::npos && buffer_.size() - next_ <= kMaxHead) {
            if (!fill()) break;
        }
        if (end == std::string::npos) return;
        // The copy is taken before the buffer is edited below, so it lacks the added length line
        // and keeps long values whole.
        head_.assign(buffer_.data() + next_, end - next_);
        if (!declaresBodyLength(head_)) {
            // The added line has to go before the empty line that ends the head. With next_ at 0,
            // "GET / HTTP/1.1\r\nHost: a\r\n\r\n" ends at 27 and the line goes in at 25; when the
            // head ends in bare line feeds, the empty line is one byte long.
            const std::size_t blank = head_.rfind("\r\n\r\n") != std::string::npos ? end - 2 : end - 1;
            static constexpr std::string_view kNoBody = "Content-Length: 0\r\n";
            buffer_.insert(buffer_.begin() + static_cast<std::ptrdiff_t>(blank), kNoBody.begin(),
                           kNoBody.end());
        }
        shortenLongFieldLines();
    }
    const std::string& head() const { return head_; }

    bool is_readable() const override { return hasBuffered() || wait(POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return wait(POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override {
        // Buffered bytes go out first, so the library reads the head as edited by readHead() and
        // then the body. When nothing is left, the result is that of the failed fill(): 0 at the
        // end of the stream, -1 on an error or timeout.
        if (!hasBuffered() && !fill()) return received_;
        const std::size_t n = std::min(size, buffer_.size() - next_);
        std::memcpy(ptr, buffer_.data() + next_, n);
        next_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!wait(POLLOUT, writeTimeoutMs_)) return -1;
        // MSG_NOSIGNAL makes a send to a closed connection return an error; without it the SIGPIPE
        // signal would end the process by default.
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return sock_; }

  private:
    // The library refuses a head whose field line is longer than its compiled limit (8,192
    // bytes), but a parameter may be longer (a whole address book's numbers). Parameters are
    // read from the kept head, so the library gets such a line without its value.
    void shortenLongFieldLines() {
        static constexpr std::size_t kLibraryLineLimit = 4096;
        const std::size_t end = headEnd();
        if (end == std::string::npos) return;
        const std::string_view head(buffer_.data() + next_, end - next_);
        std::string shortened;
        bool changed = false;
        for (std::size_t at = 0; at < head.size();) {
            const std::size_t newline = head.find('\n', at);
            const std::size_t stop = newline == std::string_view::npos ? head.size() : newline + 1;
            const std::string_view line = head.substr(at, stop - at);
            const std::size_t colon = line.find(':');
            // The request line, at offset 0, has to reach the library whole, so it is left alone
            // whatever its length. Other long lines keep their name and place: a 5,000-byte
            // "Phones: ..." line becomes "Phones:".
            if (at != 0 && line.size() > kLibraryLineLimit && colon != std::string_view::npos) {
                shortened.append(line.substr(0, colon + 1)).append("\r\n");
                changed = true;
            } else {
                shortened.append(line);
            }
            at = stop;
        }
        if (!changed) return;
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(next_);
        buffer_.erase(first, buffer_.begin() + static_cast<std::ptrdiff_t>(end));
        buffer_.insert(buffer_.begin() + static_cast<std::ptrdiff_t>(next_), shortened.begin(),
                       shortened.end());
    }

    // The offset just past the blank line that ends the head in the buffer, or npos.
    std::size_t headEnd() const {
        const std::string_view pending(buffer_.data() + next_, buffer_.size() - next_);
        const std::size_t crlf = pending.find("\r\n\r\n");
        const std::size_t lf = pending.find("\n\n");
        if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string::npos;
        // npos is the largest size_t, so a terminator that was not found loses the comparison;
        // when both are found, the earlier one ends the head.
        return next_ + (crlf < lf ? crlf + 4 : lf + 2);
    }

    // Compares only right after a line break, so neither the request line nor the same words
    // inside a value count as a declaration.
    static bool declaresBodyLength(std::string_view head) {
        std::size_t at = 0;
        while ((at = head.find('\n', at)) != std::string_view::npos) {
            ++at;
            for (std::string_view name : {"content-length:", "transfer-encoding:"}) {
                if (head.size() - at >= name.size() &&
                    strncasecmp(head.data() + at, name.data(), name.size()) == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // Appends what the socket has; false (with received_ set to 0 or -1) on end or error.
    bool fill() {
        if (!wait(POLLIN, readTimeoutMs_)) {
            received_ = -1;
            return false;
        }
        // Starting over once everything has been handed out keeps the buffer from growing with
        // each request of a long-lived connection. Offsets taken before a fill() are therefore not
        // valid after it.
        if (next_ == buffer_.size()) {
            buffer_.clear();
            next_ = 0;
        }
        char chunk[16 * 1024];
        const ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
        received_ = n;
        if (n <= 0) return false;
        buffer_.insert(buffer_.end(), chunk, chunk + n);
        return true;
    }

    bool wait(short events, int timeoutMs) const {
        pollfd fd{sock_, events, 0};
        int n;
        do {
            n = ::poll(&fd, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        // A hang-up or an error counts as ready, so that the recv() or send() that follows reports
        // it instead of the caller treating it as a timeout.
        return n > 0 && (fd.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    void address(bool peer, std::string& ip, int& port) const {
        sockaddr_storage storage{};
        socklen_t length = sizeof storage;
        auto* addr = reinterpret_cast<sockaddr*>(&storage);
        // On failure ip and port keep the values the caller passed in.
        if ((peer ? ::getpeername(sock_, addr, &length) : ::getsockname(sock_, addr, &length)) != 0) return;
        char host[64] = {};
        if (storage.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
            port = ntohs(in->sin_port);
        } else if (storage.ss_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
            port = ntohs(in6->sin6_port);
        }
        ip = host;
    }

    int sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::string head_;
    std::vector<char> buffer_;
    std::size_t next_ = 0;
    ssize_t received_ = 0;
};

// The HTTP library's server with our own connection loop around its request parsing, so that
// every request's head is captured (see CapturingStream).
// curl sends a form without parts as its closing delimiter alone ("--<boundary>--"), which the
// HTTP library's form parser refuses; such a body carries nothing, so it is read as a plain one.
void readPartlessFormAsPlain(httplib::Request& req) {
    const std::string type = req.get_header_value("Content-Type");
    const size_t at = type.find("boundary=");
    if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return;
    std::string boundary = type.substr(at + 9);
    boundary = boundary.substr(0, boundary.find(';'));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const std::string length = req.get_header_value("Content-Length");
    // Six digits at most keep std::stoul from throwing on an overlarge number. A missing length,
    // as with chunked coding, leaves the request as it is.
    if (length.empty() || length.size() > 6 ||
        !std::all_of(length.begin(), length.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return;
    // "--" boundary "--" and at most a line break on either side.
    if (std::stoul(length) > boundary.size() + 8) return;
    // This changes only the library's view. readRequest() takes the raw headers from the kept
    // head, so the recorded request still shows the form type the client sent.
    req.headers.erase("Content-Type");
    req.headers.emplace("Content-Type", "application/octet-stream");
}

// The server's workers, counting the connections accepted and waiting for one of them.
class CountingWorkers : public httplib::TaskQueue {
  public:
    CountingWorkers(std::size_t count, std::atomic<int>& waiting) : pool_(count), waiting_(waiting) {}

    void enqueue(std::function<void()> task) override {
        // Counted before the task is queued: in the other order a worker could start it and count
        // down first, taking the number below zero.
        ++waiting_;
        pool_.enqueue([this, task = std::move(task)] {
            --waiting_;
            task();
        });
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    httplib::ThreadPool pool_;
    std::atomic<int>& waiting_;
};

// Overrides how a worker handles an accepted connection. The waiting count ties its two halves
// together: CountingWorkers keeps it up to date, and awaitRequest() reads it to decide whether an
// idle connection should make room.
class CapturingServer : public httplib::Server {
  public:
    explicit CapturingServer(int keepAliveSeconds) {
        // Without SO_REUSEPORT a second server on a taken port fails instead of silently
        // sharing the port with the first.
        set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        set_keep_alive_timeout(keepAliveSeconds);
        new_task_queue = [this] { return new CountingWorkers(BackendServer::kWorkers, waitingConnections_); };
    }

  private:
    // Runs on one worker for the whole life of a connection and closes the socket at the end. A
    // single stream serves all its requests, because bytes of the next one may already lie in its
    // buffer.
    bool process_and_close_socket(socket_t sock) override {
        CapturingStream stream(sock, static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                               static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
        bool ok = false;
        // Counts down the requests the library allows per connection. In the first round nothing
        // has been answered, so the connection is not given up to a waiting one before its first
        // request; in the last round "left == 1" tells the library to close.
        for (std::size_t left = keep_alive_max_count_;
             left > 0 && awaitRequest(stream, left < keep_alive_max_count_); --left) {
            stream.readHead();
            bool connectionClosed = false;
            // process_request() calls our handlers on this same thread, which is how readRequest()
            // finds the head. It is cleared afterwards because the stream goes out of scope with
            // the connection.
            tRawHead = &stream.head();
            ok = process_request(stream, left == 1, connectionClosed, &readPartlessFormAsPlain);
            tRawHead = nullptr;
            if (!ok || connectionClosed) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // Waits for the next request of a kept-alive connection, giving up when the server stops.
    // A connection already answered also gives its worker up to a connection that waits for
    // one, which would otherwise wait out the whole keep-alive time: the client opens a new
    // connection for its next request.
    bool awaitRequest(const CapturingStream& stream, bool answeredBefore) const {
        if (stream.hasBuffered()) return true;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            pollfd fd{stream.socket(), POLLIN, 0};
            // Waiting in slices of 20 ms lets the loop notice a stopped server or a waiting
            // connection, since neither wakes a poll() on this socket.
            const int n = ::poll(&fd, 1, 20);
            if (n > 0) return true;
            if ((n < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return false;
            if (answeredBefore && waitingConnections_ > 0) return false;
        }
        return false;
    }

    std::atomic<int> waitingConnections_ = 0;
};

// The path of a request target: the query cut off, "%XX" escapes decoded ("+" stays).
std::string decodedPath(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string path;
    // An escape that is cut short or not hexadecimal stays as it stands: "%41%4" gives "A%4".
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hexValue(target[i + 1]) >= 0 &&
            hexValue(target[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2]));
            i += 2;
        } else {
            path += target[i];
        }
    }
    return path;
}

std::string trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t");
    return std::string(text.substr(begin, end - begin + 1));
}

// "Name: value" lines after the request line, up to the blank line.
std::vector<std::pair<std::string, std::string>> parseHead(std::string_view head) {
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t at = head.find('\n');
    while (at != std::string_view::npos && at + 1 < head.size()) {
        const std::size_t begin = at + 1;
        at = head.find('\n', begin);
        std::string_view line =
            head.substr(begin, at == std::string_view::npos ? head.size() - begin : at - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        const auto colon = line.find(':');
        // Lines without a name and continuation lines, which begin with a blank, are left out and
        // not joined to the header before them.
        if (colon == 0 || colon == std::string_view::npos || line[0] == ' ' || line[0] == '\t') continue;
        headers.emplace_back(std::string(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return headers;
}

}  // namespace

// A parameter that arrived but could not be deciphered counts as missing. answer() turns the
// exception into an envelope with status "0", so a handler can ask for what it needs without
// checking first. The reference is into this request's own map.
const std::string& BackendRequest::value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end() || std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end()) {
        throw MissingValue(name);
    }
    return it->second;
}

// The fallback covers absent and undecipherable parameters; one that was sent empty comes back as
// "".
std::string BackendRequest::valueOr(const std::string& name, const std::string& fallback) const {
    auto it = values.find(name);
    if (it == values.end() || std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end()) {
        return fallback;
    }
    return it->second;
}

nlohmann::json envelope(const std::string& status, const std::string& message) {
    // An empty array keeps "userInfo" present in answers that have no data.
    return envelope(status, message, nlohmann::json::array());
}

nlohmann::json envelope(const std::string& status, const std::string& message, nlohmann::json userInfo) {
    return nlohmann::json{{"status", status}, {"message", message}, {"userInfo", std::move(userInfo)}};
}

const char* serviceName(Service service) {
    switch (service) {
        case Service::Center:
            return "center";
        case Service::Community:
            return "community";
        case Service::Home:
            return "home";
        case Service::Contacts:
            return "contacts";
    }
    return "center";
}

struct BackendServer::State {
    explicit State(Options o) : options(std::move(o)), cipher(options.cipherKey) {}

    // Has to stay declared before the cipher: members are built in declaration order, and the
    // cipher reads its key from here.
    Options options;
    BackendCipher cipher;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;  // guards everything below
    // Keys come from handlerKey(). A key is in at most one of these two maps, because handle() and
    // handleRaw() each remove the other's entry, so the latest registration wins.
    std::map<std::string, Handler> handlers;
    std::map<std::string, RawHandler> rawHandlers;
    std::map<std::string, PageHandler> pages;
    std::deque<BackendRequest> requests;
    bool stopping = false;
    std::condition_variable stopped;  // also told of releases
    std::function<bool(const BackendRequest&)> hold;
    std::size_t held = 0;
    // Counts full releases. A held answer compares it with the value at the time its wait began,
    // so one release frees the answers held by then without affecting later ones.
    uint64_t releases = 0;
    // The answers held now by ticket, and the tickets let go one by one.
    uint64_t nextTicket = 0;
    std::map<uint64_t, BackendRequest> heldRequests;
    std::set<uint64_t> letGo;

    BackendRequest readRequest(const httplib::Request& req) const;
    RawAnswer answer(const BackendRequest& request);
    void serve(const httplib::Request& req, httplib::Response& res);
    void servePage(const httplib::Request& req, httplib::Response& res);
};

BackendRequest BackendServer::State::readRequest(const httplib::Request& req) const {
    BackendRequest request;
    request.service = serviceFromName(req.matches[1]);
    request.controller = req.matches[2];
    request.action = req.matches[3];
    request.method = req.method;
    // The kept head is preferred because it has the values exactly as sent. The library's own list
    // also holds pseudo headers, which are dropped in the other branch.
    if (tRawHead) {
        request.rawHeaders = parseHead(*tRawHead);
    } else {
        for (const auto& [name, raw] : req.headers) {
            if (!isPseudoHeader(name)) request.rawHeaders.emplace_back(name, raw);
        }
    }
    for (const auto& [name, raw] : request.rawHeaders) {
        // The first header of a name wins; later ones stay visible in rawHeaders only.
        if (isStandardHeader(name) || request.values.count(name) != 0) continue;
        if (raw.empty()) {
            request.values[name] = "";
            continue;
        }
        auto text = cipher.decipher(raw);
        // An undecipherable value leaves "" here and its name in unreadable, while a header sent
        // empty leaves just the "". That is how value() tells the two apart.
        request.values[name] = text.value_or("");
        if (!text) request.unreadable.push_back(name);
    }
    if (auto it = request.values.find("userId"); it != request.values.end()) {
        // The value may carry a nonce behind a bar: "12|ab" gives the user id "12" and the nonce
        // "ab". Without a bar, npos makes substr() take the whole text and the nonce stays unset.
        // The map keeps the full value.
        const auto bar = it->second.find('|');
        request.userId = it->second.substr(0, bar);
        if (bar != std::string::npos) request.requestNonce = it->second.substr(bar + 1);
    }
    request.body = req.body;
    for (const auto& [field, part] : req.files) {
        request.files.push_back({part.name, part.filename, part.content_type, part.content});
    }
    return request;
}

RawAnswer BackendServer::State::answer(const BackendRequest& request) {
    Handler handler;
    RawHandler rawHandler;
    {
        // Handlers are copied under the lock and called after it is released, so a handler may
        // itself call the server's methods, and a slow one does not hold up other requests.
        std::lock_guard lock(mutex);
        const auto key = handlerKey(request.controller, request.action);
        if (auto it = rawHandlers.find(key); it != rawHandlers.end()) rawHandler = it->second;
        if (auto it = handlers.find(key); it != handlers.end()) handler = it->second;
    }
    nlohmann::json result;
    try {
        // A raw answer leaves as the handler made it, without enciphering. If the raw handler
        // throws, the clauses below still produce an ordinary enciphered envelope.
        if (rawHandler) return rawHandler(request);
        result = handler ? handler(request) : envelope("0", "unknown action");
    } catch (const MissingValue& missing) {
        result = envelope("0", missing.what());
    } catch (...) {
        result = envelope("0", "server error");
    }
    RawAnswer answer;
    answer.body = cipher.encipher(answerText(result));
    return answer;
}

void BackendServer::State::serve(const httplib::Request& req, httplib::Response& res) {
    BackendRequest request = readRequest(req);
    {
        std::lock_guard lock(mutex);
        // Recorded before the handler runs, so that requests() shows a call even while its answer
        // is held. The oldest entries are dropped beyond the limit, and a limit of 0 still keeps
        // one.
        requests.push_back(request);
        while (requests.size() > std::max<std::size_t>(options.maxRecordedRequests, 1)) requests.pop_front();
    }
    // Worked out before the delay and the hold, so a handler replaced during the wait does not
    // change this answer, and whatever the handler does has already happened when the answer is
    // held.
    RawAnswer raw = answer(request);
    if (raw.delay.count() > 0) {
        std::unique_lock lock(mutex);
        // The mutex is given up while waiting, so other requests go on. stop() ends the delay
        // early; a wake-up meant for held answers just tests the condition again.
        stopped.wait_for(lock, raw.delay, [&] { return stopping; });
    }
    {
        std::unique_lock lock(mutex);
        // The condition is called with the mutex held, so it must not call BackendServer methods
        // that take the same mutex; the thread would block on itself.
        if (hold && hold(request)) {
            ++held;
            // Both values are taken under the same lock as the wait, so a release cannot slip in
            // between unnoticed. The answer goes on at a stop, at a full release or when its own
            // ticket is let go.
            const uint64_t release = releases;
            const uint64_t ticket = nextTicket++;
            heldRequests.emplace(ticket, request);
            stopped.wait(lock, [&] { return stopping || releases != release || letGo.count(ticket) != 0; });
            // Each answer removes its own entries after waking, so letGo does not collect tickets
            // that are no longer waiting.
            heldRequests.erase(ticket);
            letGo.erase(ticket);
            --held;
        }
    }
    res.status = raw.status;
    res.set_content(raw.body, raw.contentType.c_str());
}

void BackendServer::State::servePage(const httplib::Request& req, httplib::Response& res) {
    const std::string path = decodedPath(req.target.empty() ? req.path : req.target);
    PageHandler page;
    {
        std::lock_guard lock(mutex);
        // The longest matching prefix wins whatever the map's order: with "/a" and "/a/b"
        // registered, "/a/b/c" goes to "/a/b". The ">=" lets an empty prefix, of length 0, match
        // as a catch-all.
        std::size_t longest = 0;
        for (const auto& [prefix, handler] : pages) {
            if (prefix.size() >= longest && path.compare(0, prefix.size(), prefix) == 0) {
                longest = prefix.size();
                page = handler;
            }
        }
    }
    // Stays in force when no prefix matches. As with API handlers, the page handler is a copy and
    // runs without the lock.
    RawAnswer raw{404, "not found", "text/plain; charset=utf-8", {}};
    if (page) {
        try {
            raw = page(path);
        } catch (...) {
            raw = {500, "server error", "text/plain; charset=utf-8", {}};
        }
    }
    res.status = raw.status;
    res.set_content(raw.body, raw.contentType.c_str());
}

BackendServer::BackendServer(Options options) : state_(std::make_unique<State>(std::move(options))) {}

BackendServer::~BackendServer() {
    // Joins the server thread while state_ still exists, because the routes hold a plain pointer
    // to it.
    stop();
}

int BackendServer::start() {
    // A second call while running returns the port in use. With an invalid cipher no parameter
    // could be read and every enveloped answer would be empty, so the server does not start.
    if (state_->server || !state_->cipher.valid()) return state_->server ? state_->port : -1;
    auto server = std::make_unique<CapturingServer>(state_->options.keepAliveSeconds);
    State* state = state_.get();
    auto serve = [state](const httplib::Request& req, httplib::Response& res) { state->serve(req, res); };
    // The library takes the first route that matches in the order of registration, so the API
    // pattern has to come before the catch-all for pages.
    server->Post(kPathPattern, serve);
    server->Get(kPathPattern, serve);
    server->Get(R"(/.*)",
                [state](const httplib::Request& req, httplib::Response& res) { state->servePage(req, res); });
    server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { res.status = 500; });

    const auto& options = state_->options;
    int port = -1;
    // Port 0 asks the system for a free port, and the one it picks is returned.
    if (options.port == 0) {
        port = server->bind_to_any_port(options.host);
    } else if (server->bind_to_port(options.host, options.port)) {
        port = options.port;
    }
    // The new server is still local here, so a failed bind leaves state_ without one and start()
    // can be called again.
    if (port <= 0) return -1;

    {
        // A flag left set by an earlier stop() would end each delay and hold at once after a
        // restart.
        std::lock_guard lock(state_->mutex);
        state_->stopping = false;
    }
    state_->port = port;
    state_->server = std::move(server);
    // Covers a listen call that returns before is_running() has been seen true; without it the
    // loop below would not end. Thread and caller share ownership, so the flag lives as long as
    // either still uses it.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    state_->thread = std::thread([raw = state_->server.get(), finished] {
        raw->listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a server whose accept loop runs, so wait for the loop to begin.
    while (!state_->server->is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void BackendServer::handlePage(const std::string& prefix, PageHandler handler) {
    // Registering a prefix again replaces its handler. Pages can be added while the server runs,
    // since servePage() looks them up under the same mutex.
    std::lock_guard lock(state_->mutex);
    state_->pages[prefix] = std::move(handler);
}

void BackendServer::stop() {
    if (!state_->server) return;
    {
        // Set under the mutex so that a worker which has just tested its condition, but does not
        // sleep yet, cannot miss the wake-up.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server->stop();
    // The library ends its workers before the listening thread returns, so this join would hang on
    // a held answer had it not been woken above. Only then can the server be destroyed, which also
    // lets start() build a new one.
    if (state_->thread.joinable()) state_->thread.join();
    state_->server.reset();
}

int BackendServer::port() const {
    return state_->port;
}

std::string BackendServer::root(Service service) const {
    // Has the real port only after a successful start(); before that the number in it is -1. There
    // is no slash at the end.
    return "http://" + state_->options.host + ":" + std::to_string(state_->port) + "/" + serviceName(service);
}

std::string BackendServer::cipherKey() const {
    return state_->options.cipherKey;
}

void BackendServer::handle(const std::string& controller, const std::string& action, Handler handler) {
    std::lock_guard lock(state_->mutex);
    const auto key = handlerKey(controller, action);
    state_->rawHandlers.erase(key);
    state_->handlers[key] = std::move(handler);
}

void BackendServer::handleRaw(const std::string& controller, const std::string& action, RawHandler handler) {
    std::lock_guard lock(state_->mutex);
    const auto key = handlerKey(controller, action);
    state_->handlers.erase(key);
    state_->rawHandlers[key] = std::move(handler);
}

std::vector<BackendRequest> BackendServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns copies, oldest first, which stay valid while workers go on recording.
    return {state_->requests.begin(), state_->requests.end()};
}

void BackendServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

std::optional<BackendRequest> BackendServer::lastRequest(const std::string& action) const {
    std::lock_guard lock(state_->mutex);
    // Searches from the newest request back. The controller and the service are not compared, so
    // actions of the same name share one result.
    for (auto it = state_->requests.rbegin(); it != state_->requests.rend(); ++it) {
        if (it->action == action) return *it;
    }
    return std::nullopt;
}

std::string BackendServer::encodeAnswer(const nlohmann::json& answer) const {
    // The same two steps as in answer(), so a raw handler can build a body that clients decipher
    // like an ordinary one.
    return state_->cipher.encipher(answerText(answer));
}

void BackendServer::holdAnswers(std::function<bool(const BackendRequest&)> hold) {
    std::lock_guard lock(state_->mutex);
    // Applies to answers that reach the check from now on. Those already held do not look at it
    // again, so replacing or emptying it does not free them.
    state_->hold = std::move(hold);
}

void BackendServer::releaseHeld() {
    {
        std::lock_guard lock(state_->mutex);
        // Dropping the condition and raising the counter under one lock leaves no moment in which
        // a new answer could be held by the old condition after this release.
        state_->hold = nullptr;
        ++state_->releases;
    }
    state_->stopped.notify_all();
}

// Lets go only the held answers that match and returns how many. The hold condition stays in
// place, so a matching request that comes later is held again. Like that condition, "which" runs
// with the mutex held and must not call the server's locking methods.
std::size_t BackendServer::releaseHeld(const std::function<bool(const BackendRequest&)>& which) {
    std::size_t count = 0;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& [ticket, request] : state_->heldRequests) {
            // A ticket already let go stays listed until its thread wakes, so it is skipped here
            // to keep a second call from counting it twice.
            if (state_->letGo.count(ticket) == 0 && which(request)) {
                state_->letGo.insert(ticket);
                ++count;
            }
        }
    }
    // The waiting threads share one condition variable, so all are woken and each checks its own
    // ticket; waking just one could reach the wrong thread.
    state_->stopped.notify_all();
    return count;
}

std::size_t BackendServer::heldCount() const {
    std::lock_guard lock(state_->mutex);
    // An answer that was let go still counts until its thread has woken, so the number may fall a
    // little after releaseHeld() returns.
    return state_->held;
}

}  // namespace sandbox
