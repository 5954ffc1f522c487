#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// The most bytes of an answer's body a request takes unless its manager says otherwise:
// room for any backend answer or web page. A longer body fails the request as a transport
// failure, so that a server cannot make the app hold whatever it sends.
inline constexpr size_t kMaxAnswerBodyBytes = 16 * 1024 * 1024;

class HttpTransfer;
struct HttpRequest;

struct HttpResponse {
    int statusCode = 0;
    std::string body;                                          // raw bytes, as received
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    // The IP address the answer came from, as connected to ("" when unknown).
    std::string serverAddress;
};

struct HttpError {
    // 0 for transport failures (refused, timed out, cancelled, refused to send, a body over
    // the limit, a redirect to another host)
    int statusCode = 0;
    std::string message;
    std::string body;           // the answer's body for HTTP errors
    std::string serverAddress;  // the IP address an HTTP error came from
};

struct FilePart {
    std::string name;
    std::string fileName;
    std::string mimeType;
    std::string data;
};

// One HTTP call. Make a manager per call, set its header fields, then start it; the
// manager keeps itself alive until its completion has run, so callers need not hold it.
//
// Exactly one of success (status 200-299) and failure (any other status, a transport
// failure, a cancellation, a request refused before sending) is called, once, on the main
// queue, handed the response or the error to keep (a body is moved there, never copied on the
// way). Redirects are followed only within the same scheme, host and port: every
// parameter travels as a header field, and none of them may reach another server, so a
// redirect elsewhere fails the request as a transport failure. A request goes through the proxy
// the environment names (http_proxy and the like), unless setStraightToHost says otherwise.
// Requests may be started
// from any thread; they run on the transfer thread, many at once. Header values and
// bodies are never logged.
class RequestManager : public std::enable_shared_from_this<RequestManager> {
  public:
    using Success = std::function<void(HttpResponse)>;
    using Failure = std::function<void(HttpError)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<RequestManager> manager();

    // nullopt removes the field; an empty value sends the field with an empty value. Field
    // names compare without regard to letter case, as HTTP does; a field keeps the place
    // and spelling of its first setting. Values are sent byte for byte: a name that is not
    // an HTTP token, or a value holding CR, LF or NUL, fails the request instead of sending.
    void setValue(const std::optional<std::string>& value, const std::string& headerField);
    [[nodiscard]] std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    // Not thread-safe against setValue: set fields before starting, on one thread.
    [[nodiscard]] const Headers& headerFields() const;

    void setTimeoutInterval(double seconds);  // bounds each request as a whole; default 60
    [[nodiscard]] double timeoutInterval() const;
    // What a body longer than the maximum does: it fails the request (a transport failure), or
    // the transfer ends there and the request goes on as answered, with the body cut to the
    // maximum (what may be used in part, as a style sheet).
    enum class LongerBody { kFails, kIsCut };
    // The most body bytes each request takes; default kMaxAnswerBodyBytes, failing past it.
    void setMaximumBodySize(size_t bytes, LongerBody longer = LongerBody::kFails);
    [[nodiscard]] size_t maximumBodySize() const;
    // Whether the requests may connect only to public addresses: none of this machine or its
    // local networks (WebAddress.h, isLocalNetworkAddress), checked on the address connected to,
    // whatever name led there; a refused one fails as a transport failure. Default false.
    void setPublicAddressesOnly(bool only) { publicAddressesOnly_ = only; }
    // Whether the requests go straight to their hosts, through no proxy the environment names:
    // then the address connected to, which serverAddress tells and setPublicAddressesOnly
    // checks, is the host's, and a proxy of the local network carries nothing to the hosts
    // around it. Always so with setPublicAddressesOnly. Default false.
    void setStraightToHost(bool straight) { straightToHost_ = straight; }

    // A POST with an empty body: Content-Length 0 and no Content-Type.
    void POST(const std::string& url, Success success, Failure failure);
    // A multipart/form-data POST with the parts in order.
    void POSTMultipart(const std::string& url, std::vector<FilePart> parts, Success success, Failure failure);
    void GET(const std::string& url, Success success, Failure failure);

    // Stops every request of this manager still running; each one's failure block runs
    // (status 0) unless its answer was already on its way to the main queue.
    void cancel();

    // Runs, on the thread that calls POST/POSTMultipart, just before the request leaves,
    // with the manager (it may read and change header fields); a hook that throws keeps the
    // request from leaving. A test seam: the app sets none (its calls put their headers on
    // themselves). Process-wide; a test that sets one clears it (nullptr) when it ends.
    static void setPrePostHook(std::function<void(RequestManager&)> hook);

    RequestManager(const RequestManager&) = delete;
    RequestManager& operator=(const RequestManager&) = delete;

  private:
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    // Use manager(): the manager must be owned by a shared_ptr.
    explicit RequestManager(Passkey) {}

  private:
    void runPrePostHook(std::string& hookError);
    void start(HttpRequest request, Success success, Failure failure, std::string refusal = {});

    Headers headers_;
    double timeout_ = 60;
    size_t maxBodyBytes_ = kMaxAnswerBodyBytes;
    LongerBody longerBody_ = LongerBody::kFails;
    bool publicAddressesOnly_ = false;
    bool straightToHost_ = false;
    mutable std::mutex transfersMutex_;
    std::vector<std::weak_ptr<HttpTransfer>> transfers_;
};

}  // namespace net
