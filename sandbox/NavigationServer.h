#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/SerialListener.h"

namespace sandbox {

// The loopback stand-in for the messaging service's navigation server: plain HTTP on
// 127.0.0.1, answering every POST with the navigation document that names the protocol
// server ("server") and the file upload server ("uploadServer"). Tests read the exact bytes
// of each request and script the answer: chunked, a refusal (HTTP status and answer code),
// or any raw text. Requests are served one at a time on the server's own thread. Nothing a
// request carries (tokens) is ever logged.
class NavigationServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0 = a free port
        // "host:port" texts of the answer.
        std::string server;
        std::string uploadServer;
    };

    explicit NavigationServer(Options options);
    ~NavigationServer();
    NavigationServer(const NavigationServer&) = delete;
    NavigationServer& operator=(const NavigationServer&) = delete;

    // Listens; the port, or -1 when it cannot.
    int start();
    void stop();
    [[nodiscard]] int port() const { return listener_.port(); }
    // "http://host:port/navi.xml"
    [[nodiscard]] std::string url() const;

    // The navigation document as answered now.
    [[nodiscard]] std::string document() const;
    void setServer(const std::string& server);
    void setChunked(bool chunked);
    // Answers with the HTTP status and "<code>answerCode</code>" in the body; nullopt ends it.
    void setRefusal(std::optional<std::pair<int, int>> statusAndCode);
    // Answers with exactly these bytes; nullopt ends it.
    void setRawAnswer(std::optional<std::string> answer);

    // The live-location settings the document carries in its "location" element (a JSON
    // object's text; default kDefaultLocation); nullopt leaves the element out.
    static constexpr const char* kDefaultLocation =
        "{\"configure\":1,\"conversationTypes\":[1,3],\"distanceFilter\":5,\"maxParticipant\":5,"
        "\"refreshInterval\":10}";
    void setLocation(std::optional<std::string> location);

    // The voice-call server's control port as "host:port" in "voipServer" (empty by default).
    void setVoipServer(const std::string& voipServer);
    // Writes the answer in two pieces, the first `firstBytes` long, with a pause of `pauseSeconds`
    // (real time) between them, as TCP may deliver it; nullopt writes it at once.
    void setAnswerInTwoWrites(std::optional<std::pair<size_t, double>> firstBytesAndPause);

    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] size_t requestCount() const;

  private:
    void serve(int fd);
    std::string answer() const;

    Options options_;
    SerialListener listener_;

    mutable std::mutex lock_;
    bool chunked_ = false;
    std::optional<std::pair<int, int>> refusal_;
    std::optional<std::string> rawAnswer_;
    std::optional<std::string> location_ = kDefaultLocation;
    std::vector<std::string> requests_;
    std::string voipServer_;
    std::optional<std::pair<size_t, double>> twoWrites_;
};

}  // namespace sandbox
