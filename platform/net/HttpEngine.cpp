#include "platform/net/HttpEngine.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/base/Reset.h"
#include "platform/net/ExampleHosts.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/WebAddress.h"

namespace net {
namespace {

constexpr long kMaxRedirects = 10;
constexpr int kIdlePollMilliseconds = 1000;

std::string_view trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// One transfer's curl side; lives on the transfer thread only.
struct Active {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    HttpResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Where the request is now (it moves with each redirect followed), and the status and
    // Location of the answer whose fields are arriving.
    std::string url;
    int answerStatus = 0;
    std::string location;
    // Why a callback stopped the transfer.
    std::string stopReason;
    // The body reached the request's maximum and was cut there (it asked for that).
    bool cut = false;
    // A connection the request was refused, to an address of the local networks.
    std::string refusedAddress;

    ~Active() {
        // The easy handle refers to the list and the form until it is closed.
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
    }
};

std::string tooLongReason(size_t limit) {
    return "The answer's body is longer than the " + std::to_string(limit) +
           " bytes this request takes; it was not read.";
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const HttpRequest& request = active->transfer->request();
    const size_t room = request.maxBodyBytes - active->result.body.size();
    if (size * count > room) {
        if (request.cutsLongerBody) {
            active->result.body.append(data, room);
            active->cut = true;
        } else {
            active->stopReason = tooLongReason(request.maxBodyBytes);
        }
        return 0;  // ends the transfer
    }
    active->result.body.append(data, size * count);
    return size * count;
}

int statusOf(std::string_view statusLine) {
    const auto space = statusLine.find(' ');
    if (space == std::string_view::npos) return 0;
    int status = 0;
    for (size_t i = space + 1; i < statusLine.size() && i < space + 4; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9') return 0;
        status = status * 10 + (statusLine[i] - '0');
    }
    return status;
}

// At the end of an answer's fields: a redirect is let through only to where the request
// already is (scheme, host and port).
bool redirectAllowed(Active& active) {
    if (active.answerStatus < 300 || active.answerStatus > 399 || active.location.empty()) return true;
    // The Location resolved as curl resolves the one it follows.
    const auto redirect = resolvedWebAddress(active.url, active.location);
    const auto origin = redirect ? webOriginOf(*redirect) : std::nullopt;
    if (!origin || origin != webOriginOf(active.url)) {
        active.stopReason = "The server redirected the request to another host; it was not followed.";
        return false;
    }
    active.url = *redirect;
    return true;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const std::string_view line(data, size * count);
    // A status line starts each answer; only the last answer's fields count (redirects,
    // interim 1xx answers).
    if (line.starts_with("HTTP/")) {
        active->result.headers.clear();
        active->answerStatus = statusOf(line);
        active->location.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameHeaderField(name, "Location")) active->location = value;
        active->result.headers.emplace_back(std::string(name), std::string(value));
    } else if (trimmed(line).empty() && !redirectAllowed(*active)) {
        return 0;  // ends the transfer before curl follows
    }
    return size * count;
}

// For a request that may reach public addresses only: the address a name resolved to is checked
// here, as the connection is made, so that a name that resolves one way when looked at and
// another when used (DNS rebinding) reaches nothing local either.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* active = static_cast<Active*>(user);
    if (isLocalNetworkAddress(address->addr)) {
        char text[INET6_ADDRSTRLEN] = "?";
        if (address->family == AF_INET) {
            sockaddr_in v4{};
            std::memcpy(&v4, &address->addr, sizeof v4);
            inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        } else if (address->family == AF_INET6) {
            sockaddr_in6 v6{};
            std::memcpy(&v6, &address->addr, sizeof v6);
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        }
        active->refusedAddress = text;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool appendHeader(Active& active, const std::string& line) {
    curl_slist* grown = curl_slist_append(active.headerList, line.c_str());
    if (!grown) return false;
    active.headerList = grown;
    return true;
}

// Sets the easy handle up for the transfer's request; returns why it could not.
std::string configure(Active& active) {
    const HttpRequest& request = active.transfer->request();
    if (auto refusal = HttpTransfer::refusalReason(request); !refusal.empty()) return refusal;

    CURL* easy = active.easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &active);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Straight to the host, whatever proxy the environment names (HttpClient.h).
    if (request.straightToHost || request.publicAddressesOnly) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &active);
    // An announced length over the limit fails at once; an unannounced one in onBody, where a
    // body that is to be cut is cut.
    if (!request.cutsLongerBody)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    // The demo world's sites (example names) are served where the settings say.
    active.url = routedExampleUrl(request.url);
    if (request.publicAddressesOnly) {
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &active);
    }

    const double timeout = request.timeoutSeconds;
    if (std::isfinite(timeout) && timeout > 0) {
        const long millis = std::max(1L, std::lround(std::min(timeout, 1.0e6) * 1000));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis);
    }

    if (curl_easy_setopt(easy, CURLOPT_URL, active.url.c_str()) != CURLE_OK) return "The URL is not valid.";

    bool hasContentType = false;
    bool hasExpect = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || sameHeaderField(name, "Content-Type");
        hasExpect = hasExpect || sameHeaderField(name, "Expect");
        // "Name;" is how curl is told to send a field with an empty value ("Name:" would
        // remove it).
        if (!appendHeader(active, value.empty() ? name + ";" : name + ": " + value)) return "Out of memory.";
    }

    if (request.method == "POST") {
        if (request.multipart) {
            active.mime = curl_mime_init(easy);
            if (!active.mime) return "Out of memory.";
            for (const FilePart& part : request.parts) {
                curl_mimepart* field = curl_mime_addpart(active.mime);
                if (!field) return "Out of memory.";
                curl_mime_name(field, part.name.c_str());
                curl_mime_filename(field, part.fileName.c_str());
                if (!part.mimeType.empty()) curl_mime_type(field, part.mimeType.c_str());
                curl_mime_data(field, part.data.data(), part.data.size());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, active.mime);
        } else {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            // curl would label the empty body as a form; it has no type.
            if (!hasContentType && !appendHeader(active, "Content-Type:")) return "Out of memory.";
        }
        // Waiting for "100 Continue" costs a round trip or a second against servers
        // that do not send it.
        if (!hasExpect && !appendHeader(active, "Expect:")) return "Out of memory.";
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (active.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active.headerList);
    return {};
}

HttpResult resultOf(Active& active, CURLcode code) {
    HttpResult result = std::move(active.result);
    char* serverAddress = nullptr;
    if (curl_easy_getinfo(active.easy, CURLINFO_PRIMARY_IP, &serverAddress) == CURLE_OK && serverAddress)
        result.serverAddress = serverAddress;
    // A body cut where it was to be is what the answer brought.
    if (code == CURLE_OK || active.cut) {
        long status = 0;
        curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
        result.answered = true;
        result.statusCode = static_cast<int>(status);
    } else {
        result.answered = false;
        result.statusCode = 0;
        result.body.clear();
        if (!active.stopReason.empty()) {
            result.error = std::move(active.stopReason);
        } else if (!active.refusedAddress.empty()) {
            result.error = "The host's address (" + active.refusedAddress +
                           ") is of this machine or its local network, which this request may not reach.";
        } else if (code == CURLE_FILESIZE_EXCEEDED) {
            result.error = tooLongReason(active.transfer->request().maxBodyBytes);
        } else {
            result.error = active.errorBuffer[0] ? active.errorBuffer : curl_easy_strerror(code);
        }
    }
    return result;
}

HttpResult errorResult(std::string message) {
    HttpResult result;
    result.error = std::move(message);
    return result;
}

}  // namespace

struct HttpEngine::State {
    std::atomic<uint64_t> generation{0};
    CURLM* multi = nullptr;

    std::mutex mutex;  // guards what follows, up to the transfer thread's own part
    std::deque<std::shared_ptr<HttpTransfer>> incoming;
    std::vector<std::shared_ptr<HttpTransfer>> cancelled;
    std::unordered_set<std::shared_ptr<HttpTransfer>> live;  // started and not yet ended
    bool dropAll = false;

    // The transfer thread's own.
    std::map<HttpTransfer*, std::unique_ptr<Active>> active;
};

HttpEngine& HttpEngine::shared() {
    // Never destroyed: the transfer thread runs for the life of the process.
    static HttpEngine* engine = [] {
        auto* made = new HttpEngine;
        base::registerReset([] { HttpEngine::shared().reset(); });
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *engine;
}

HttpEngine::HttpEngine() : state_(std::make_unique<State>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    state_->multi = curl_multi_init();
}

HttpEngine::~HttpEngine() = default;

uint64_t HttpEngine::generation() const {
    return state_->generation.load();
}

size_t HttpEngine::transfersUnderWay() const {
    std::lock_guard lock(state_->mutex);
    return state_->live.size();
}

void HttpEngine::start(std::shared_ptr<HttpTransfer> transfer) {
    {
        std::lock_guard lock(state_->mutex);
        state_->live.insert(transfer);
        state_->incoming.push_back(std::move(transfer));
    }
    curl_multi_wakeup(state_->multi);
}

void HttpEngine::cancel(const std::shared_ptr<HttpTransfer>& transfer) {
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled.push_back(transfer);
    }
    curl_multi_wakeup(state_->multi);
}

void HttpEngine::reset() {
    state_->generation.fetch_add(1);
    std::unordered_set<std::shared_ptr<HttpTransfer>> live;
    {
        std::lock_guard lock(state_->mutex);
        live.swap(state_->live);
        state_->incoming.clear();
        state_->dropAll = true;
    }
    // Here, on the resetting thread, so that what the completions captured is released
    // where it was made rather than on the transfer thread.
    for (const auto& transfer : live) transfer->abandon();
    live.clear();
    curl_multi_wakeup(state_->multi);
}

void HttpEngine::run() {
    State& s = *state_;
    auto end = [&](HttpTransfer* key) -> std::unique_ptr<Active> {
        auto it = s.active.find(key);
        if (it == s.active.end()) return nullptr;
        auto active = std::move(it->second);
        s.active.erase(it);
        curl_multi_remove_handle(s.multi, active->easy);
        return active;
    };
    auto forget = [&](const std::shared_ptr<HttpTransfer>& transfer) {
        std::lock_guard lock(s.mutex);
        s.live.erase(transfer);
    };

    for (;;) {
        std::deque<std::shared_ptr<HttpTransfer>> incoming;
        std::vector<std::shared_ptr<HttpTransfer>> cancelled;
        bool dropAll = false;
        {
            std::lock_guard lock(s.mutex);
            incoming.swap(s.incoming);
            cancelled.swap(s.cancelled);
            std::swap(dropAll, s.dropAll);
        }
        if (dropAll) {
            while (!s.active.empty()) end(s.active.begin()->first);
        }
        for (const auto& transfer : cancelled) {
            end(transfer.get());
            forget(transfer);
        }
        for (auto& transfer : incoming) {
            if (transfer->isFinished()) {
                forget(transfer);
                continue;
            }
            auto active = std::make_unique<Active>();
            active->transfer = transfer;
            active->easy = curl_easy_init();
            std::string problem = active->easy ? configure(*active) : "Out of memory.";
            if (problem.empty() && curl_multi_add_handle(s.multi, active->easy) != CURLM_OK)
                problem = "The request could not be started.";
            if (!problem.empty()) {
                active.reset();
                transfer->finish(errorResult(std::move(problem)));
                forget(transfer);
                continue;
            }
            s.active.emplace(transfer.get(), std::move(active));
        }

        int running = 0;
        curl_multi_perform(s.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* owner = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            // The message belongs to the multi handle and dies with the easy handle's removal.
            const CURLcode code = message->data.result;
            if (!owner) continue;
            auto active = end(reinterpret_cast<Active*>(owner)->transfer.get());
            if (!active) continue;
            HttpResult result = resultOf(*active, code);
            auto transfer = std::move(active->transfer);
            active.reset();
            transfer->finish(std::move(result));
            forget(transfer);
        }
        curl_multi_poll(s.multi, nullptr, 0, kIdlePollMilliseconds, nullptr);
    }
}

}  // namespace net
