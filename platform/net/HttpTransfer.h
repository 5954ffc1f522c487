#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

namespace net {

// Whether two header field names name the same field: HTTP compares them without regard to
// ASCII case.
inline bool sameHeaderField(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// What leaves: a snapshot taken when the request starts, so later changes to the manager
// do not reach a request already under way.
struct HttpRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    bool multipart = false;
    std::vector<FilePart> parts;
    double timeoutSeconds = 60;
    size_t maxBodyBytes = kMaxAnswerBodyBytes;
    // A longer body is cut there (the transfer ends) instead of failing the request.
    bool cutsLongerBody = false;
    bool publicAddressesOnly = false;
    // Through no proxy the environment names.
    bool straightToHost = false;
};

// What came back, before the success/failure split.
struct HttpResult {
    bool answered = false;  // an HTTP answer arrived; statusCode is its status
    int statusCode = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;  // why no answer arrived
    std::string serverAddress;
};

// One request on its way through the transfer thread. It finishes exactly once: with its
// result, with a cancellation, or silently when abandoned; whichever comes first wins, so
// the thread that ends a transfer never races another into calling the completion twice.
// Streaming bodies and progress for media transfers belong here, beside the completion.
class HttpTransfer {
  public:
    using Completion = std::function<void(HttpResult)>;

    HttpTransfer(HttpRequest request, Completion completion);

    [[nodiscard]] const HttpRequest& request() const { return request_; }

    // Hands result to the completion, on the calling thread, unless the transfer already
    // finished. Returns whether this call finished it.
    bool finish(HttpResult result);
    // Finishes without calling the completion; what it captured is released here.
    void abandon();
    [[nodiscard]] bool isFinished() const;

    // Why the request must not be sent (an empty text when it may): field names must be
    // HTTP tokens, and no value may hold CR, LF or NUL, which would change the message
    // itself instead of being sent as the bytes given.
    [[nodiscard]] static std::string refusalReason(const HttpRequest& request);

  private:
    HttpRequest request_;
    mutable std::mutex mutex_;
    bool finished_ = false;
    Completion completion_;
};

}  // namespace net
