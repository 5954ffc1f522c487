#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

enum class Service { Center, Community, Home, Contacts };

// One part of a multipart upload.
struct UploadedFile {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

// Thrown by BackendRequest::value (and by handlers) when a value the action needs is absent
// or could not be deciphered; the server answers it with an error envelope.
class MissingValue : public std::runtime_error {
  public:
    explicit MissingValue(const std::string& name) : std::runtime_error("missing value " + name) {}
};

struct BackendRequest {
    Service service = Service::Center;
    std::string controller;
    std::string action;
    std::string method;
    // Every header as received, standard ones included, names in the sender's letter case.
    std::vector<std::pair<std::string, std::string>> rawHeaders;
    // Header name -> deciphered text, for every header that is not a standard HTTP one. An
    // empty raw value reads as "" without deciphering; one that does not decipher reads as ""
    // and its name is listed in `unreadable`.
    std::map<std::string, std::string> values;
    std::vector<std::string> unreadable;
    // values["userId"] split at the first "|" (all of it in userId when there is no "|").
    std::string userId;
    std::string requestNonce;
    std::string body;
    std::vector<UploadedFile> files;

    [[nodiscard]] bool has(const std::string& name) const { return values.count(name) != 0; }
    // The deciphered value; throws MissingValue when it is absent or was unreadable.
    [[nodiscard]] const std::string& value(const std::string& name) const;
    // The deciphered value, or `fallback` when absent or unreadable.
    [[nodiscard]] std::string valueOr(const std::string& name, const std::string& fallback = {}) const;
};

// Full control over an answer, for scripting faults: any status, any body bytes, a delay.
struct RawAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::chrono::milliseconds delay{0};
};

// The loopback stand-in for the four backend services. Paths are
// "/<center|community|home|contacts>/api/<Controller>/<Action>", POST or GET; parameters come
// as enciphered headers, answers go back as an enciphered JSON envelope. Handlers run on the
// server's worker threads; whatever they throw becomes an error envelope. Nothing a request
// carries (header values, bodies) is ever logged.
class BackendServer {
  public:
    struct Options {
        std::string cipherKey = "quorvale";
        std::string host = "127.0.0.1";
        int port = 0;  // 0 = a free port
        // Only the newest requests are kept, so that a long-running sandbox does not grow.
        std::size_t maxRecordedRequests = 10000;
        // How long an answered connection waits for its next request while no other connection
        // waits for one of the workers.
        int keepAliveSeconds = 5;
    };
    // The threads that serve connections, one connection each at a time.
    static constexpr std::size_t kWorkers = 8;

    using Handler = std::function<nlohmann::json(const BackendRequest&)>;
    using RawHandler = std::function<RawAnswer(const BackendRequest&)>;
    // A page: the request's path with its percent-escapes decoded, without the query.
    using PageHandler = std::function<RawAnswer(const std::string& path)>;

    explicit BackendServer(Options options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds and serves on its own thread; returns the port, or -1 when the port cannot be
    // bound or the cipher key is shorter than 8 bytes.
    [[nodiscard]] int start();
    void stop();
    [[nodiscard]] int port() const;

    // "http://<host>:<port>/center" | "/community" | "/home" | "/contacts".
    [[nodiscard]] std::string root(Service service) const;
    // The key the server enciphers with (pages that carry enciphered segments decipher them).
    [[nodiscard]] std::string cipherKey() const;

    // Registers (or replaces) the handler of Controller/Action on every service root. Its JSON
    // is written the backends' way (see answerText) and enciphered, status 200.
    void handle(const std::string& controller, const std::string& action, Handler handler);
    void handleRaw(const std::string& controller, const std::string& action, RawHandler handler);

    // Registers (or replaces) the handler of GET pages outside the API paths whose path begins
    // with prefix ("/qrcode/"); the longest matching prefix answers, none gives status 404.
    // Page requests are not recorded.
    void handlePage(const std::string& prefix, PageHandler handler);

    // The requests received since start or the last clearRequests (at most
    // Options::maxRecordedRequests of the newest), oldest first.
    [[nodiscard]] std::vector<BackendRequest> requests() const;
    void clearRequests();
    [[nodiscard]] std::optional<BackendRequest> lastRequest(const std::string& action) const;

    // The enciphered body of an answer, as handle() sends it.
    [[nodiscard]] std::string encodeAnswer(const nlohmann::json& answer) const;

    // For tests that need answers to arrive in an order of their choosing: the answer to every
    // request `hold` picks is made as usual and then waits, unsent, until releaseHeld() or stop().
    // `hold` runs on a worker thread under the server's lock: it must not call the server.
    void holdAnswers(std::function<bool(const BackendRequest&)> hold);
    // Sends every answer held so far and holds no more.
    void releaseHeld();
    // Sends the held answers `which` picks, in no set order, and keeps holding; how many.
    std::size_t releaseHeld(const std::function<bool(const BackendRequest&)>& which);
    // How many answers wait now.
    [[nodiscard]] std::size_t heldCount() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// {"status": status, "message": message, "userInfo": userInfo}.
[[nodiscard]] nlohmann::json envelope(const std::string& status, const std::string& message = {});
[[nodiscard]] nlohmann::json envelope(const std::string& status, const std::string& message,
                                      nlohmann::json userInfo);

[[nodiscard]] const char* serviceName(Service service);

}  // namespace sandbox
