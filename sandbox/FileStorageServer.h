#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox/SerialListener.h"

namespace sandbox {

// The loopback stand-in for the messaging service's file-storage server: plain HTTP on
// 127.0.0.1. A multipart POST to "/" with the parts "token", "key" and "file" stores the
// file under its key (the token must be one the server issued, unless told otherwise); a
// GET of "/<key>" serves it whole (200) or from a "Range: bytes=N-" on (206), always with
// "Accept-Ranges: bytes"; unknown keys get 404. Tests read every request and script the
// faults: a download cut short after some body bytes, ranges ignored (200 with the whole
// file), any raw download answer, an upload refusal, download connections held open after
// their answer, downloads trickled out a byte at a time (a slow server). Requests are served one at a time on
// the server's own thread and each connection is closed after its answer unless it is held. Nothing a request
// carries is ever logged.
class FileStorageServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0 = a free port
    };

    struct Request {
        std::string method;
        std::string target;
        // Header lines as received, in order.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first header of that name (names compare without case); empty when absent.
        [[nodiscard]] std::string header(const std::string& name) const;
        [[nodiscard]] bool hasHeader(const std::string& name) const;
    };

    // One part of a multipart body.
    struct Part {
        std::string name;
        std::optional<std::string> fileName;
        std::string contentType;
        std::string content;
    };

    explicit FileStorageServer(Options options);
    ~FileStorageServer();
    FileStorageServer(const FileStorageServer&) = delete;
    FileStorageServer& operator=(const FileStorageServer&) = delete;

    // Listens; the port, or -1 when it cannot.
    int start();
    void stop();
    [[nodiscard]] int port() const { return listener_.port(); }
    // "host:port", as the navigation document names the upload server.
    [[nodiscard]] std::string address() const;
    // The download URL of a stored key: "http://host:port/<key>".
    [[nodiscard]] std::string url(const std::string& key) const;

    // A fresh upload token that the server accepts from now on.
    std::string issueToken();
    void putFile(const std::string& key, const std::string& bytes);
    [[nodiscard]] std::optional<std::string> file(const std::string& key) const;

    // Scripting, effective for requests that arrive afterwards.
    // The next download is cut (the connection closed) after this many body bytes.
    void cutNextDownloadAfter(size_t bodyBytes);
    // Ranged downloads are answered 200 with the whole file.
    void setIgnoreRanges(bool ignore);
    // Every download is answered with exactly these bytes; nullopt ends it.
    void setRawDownloadAnswer(std::optional<std::string> answer);
    // Every upload is refused with this status and reason; nullopt ends it.
    void setUploadRefusal(std::optional<std::pair<int, std::string>> statusAndReason);
    // Download connections stay open after their answer, as if more were to come, until
    // released (or the server stops).
    void setHoldDownloads(bool hold);
    [[nodiscard]] size_t heldDownloads() const;
    // Closes the oldest held connections, at most count of them.
    void releaseHeldDownloads(size_t count = SIZE_MAX);
    // The next count downloads get their answer one byte per interval, from a thread of the
    // server's own, so that other requests are served meanwhile; each ends when its answer
    // is out, when the client closes the connection, or at stopTrickling (or stop).
    void trickleNextDownloads(size_t count, std::chrono::milliseconds interval);
    // Downloads still trickling: their client has not given up yet.
    [[nodiscard]] size_t tricklingDownloads() const;
    void stopTrickling();

    [[nodiscard]] std::vector<Request> requests() const;
    [[nodiscard]] size_t requestCount() const;

    // The parts of a multipart body with this boundary; nullopt when the body is malformed.
    [[nodiscard]] static std::optional<std::vector<Part>> parseMultipart(const std::string& body,
                                                                         const std::string& boundary);

  private:
    static constexpr size_t kMaxBody = 32 * 1024 * 1024;

    void serve(int fd);
    std::optional<Request> readRequest(int fd, bool& tooLarge);
    std::string answerUpload(const Request& request);
    std::string answerDownload(const Request& request);
    void trickle();

    Options options_;
    SerialListener listener_;

    mutable std::mutex lock_;
    std::map<std::string, std::string> files_;
    std::set<std::string> tokens_;
    int nextToken_ = 0;
    std::optional<size_t> cutAfter_;
    bool ignoreRanges_ = false;
    std::optional<std::string> rawDownload_;
    std::optional<std::pair<int, std::string>> uploadRefusal_;
    bool holdDownloads_ = false;
    std::vector<int> held_;
    std::vector<Request> requests_;

    // A download answer going out a byte at a time.
    struct Trickle {
        int fd = -1;
        std::string answer;
        size_t sent = 0;
    };
    size_t trickleCount_ = 0;                       // guarded by lock_
    std::chrono::milliseconds trickleInterval_{0};  // guarded by lock_
    std::vector<Trickle> trickles_;                 // guarded by lock_
    bool trickleStopping_ = false;                  // guarded by lock_
    std::condition_variable trickleWake_;
    std::thread trickler_;
};

}  // namespace sandbox
