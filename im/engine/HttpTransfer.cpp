#include "im/engine/HttpTransfer.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "im/engine/CHttpResponse.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/DetachedThreads.h"
#include "im/engine/EngineNet.h"
#include "im/engine/EngineText.h"
#include "im/engine/EngineTime.h"
#include "im/engine/IUpdownCallback.h"
#include "im/engine/Md5.h"
#include "im/engine/Navigation.h"
#include "im/engine/StatusCodes.h"
#include "im/engine/TransferControl.h"
#include "platform/base/Files.h"

namespace Vexaro {
namespace {

// The boundary of the upload body; it begins with two hyphens of its own.
constexpr std::string_view kUploadBoundary = "--HYJA7712C1F664E4851AC95F3B87BEDACF0";

constexpr size_t kSendPiece = 4096;
constexpr size_t kReceivePiece = 4096;
constexpr size_t kUploadAnswerBytes = 2048;
constexpr int kTransferFailure = codes::kNetworkUnavailable;
constexpr int kEmptyTransfer = codes::kEmptyUpload;
constexpr const char* kCancelledText = "transfer cancelled";

// Running transfer threads, so that a test (or shutdown) can wait for them to end. Uploads
// and downloads have slots of their own: the addresses of downloads come from other users'
// messages, and however slow their servers are, the user's own sends never wait for them.
// Each pool lives for the whole process: a detached transfer may end after static
// destruction began.
DetachedThreads& Uploads() {
    static auto* const threads = new DetachedThreads(kMaxRunningUploads);
    return *threads;
}
DetachedThreads& Downloads() {
    static auto* const threads = new DetachedThreads(kMaxRunningDownloads);
    return *threads;
}

// IPv4 mode: the last address each host resolved to, used when a later lookup fails.
std::mutex gAddressLock;
std::map<std::string, std::string> gLastAddress;

struct Outcome {
    int status = 0;
    std::string text;
};

std::string SystemErrorText() {
    return std::strerror(errno);
}

// The limits of one running transfer (EngineTimings: deadline, low-speed windows, silence)
// and its owner's cancel, checked while it waits on its socket. Measured on the timings'
// clock from the moment the transfer left its queue.
class TransferLimits {
  public:
    TransferLimits(const EngineTimings& timings, TransferControl* control)
        : timings_(timings),
          control_(control),
          start_(timings.Now()),
          windowStart_(start_),
          lastMove_(start_) {}

    // Waits until the socket is ready for events (a hang-up or error counts as ready);
    // the outcome that ends the transfer when a limit or the cancel comes first. Paced
    // waits are under the low-speed rule.
    std::optional<Outcome> WaitFor(int fd, short events, bool paced) {
        while (true) {
            if (auto ended = Check(paced)) return ended;
            pollfd watched{fd, events, 0};
            const int ready = ::poll(&watched, 1, std::max(1, timings_.transferCheckMillis));
            if (ready > 0) return Cancelled();
            if (ready < 0 && errno != EINTR) return Outcome{kTransferFailure, SystemErrorText()};
        }
    }

    void Moved(size_t bytes) {
        lastMove_ = timings_.Now();
        windowBytes_ += static_cast<int64_t>(bytes);
    }

    // The cancel outcome once the owner has cancelled.
    [[nodiscard]] std::optional<Outcome> Cancelled() const {
        if (control_ != nullptr && control_->Cancelled())
            return Outcome{codes::kTransferCancelled, kCancelledText};
        return std::nullopt;
    }

  private:
    std::optional<Outcome> Check(bool paced) {
        if (auto cancelled = Cancelled()) return cancelled;
        const double now = timings_.Now();
        if (now - start_ >= timings_.transferDeadline)
            return Outcome{kTransferFailure, "transfer deadline passed"};
        if (paced && now - windowStart_ >= timings_.transferLowSpeedWindow) {
            if (windowBytes_ < timings_.transferLowSpeedBytes)
                return Outcome{kTransferFailure, "transfer too slow"};
            windowStart_ = now;
            windowBytes_ = 0;
        }
        // What a receive time-out of the socket reported before the waits were watched.
        if (now - lastMove_ >= timings_.transferSocketTimeout)
            return Outcome{kTransferFailure, std::strerror(EAGAIN)};
        return std::nullopt;
    }

    const EngineTimings& timings_;
    TransferControl* const control_;
    const double start_;
    double windowStart_;
    int64_t windowBytes_ = 0;
    double lastMove_;
};

// The connected socket of a transfer, attached to its control so that a cancel wakes it.
class TransferSocket {
  public:
    TransferSocket(int fd, TransferControl* control) : fd_(fd), control_(control) {
        attached_ = control_ != nullptr && fd_ >= 0 && control_->Attach(fd_);
    }
    ~TransferSocket() {
        if (attached_) control_->Detach();
        if (fd_ >= 0) ::close(fd_);
    }
    TransferSocket(const TransferSocket&) = delete;
    TransferSocket& operator=(const TransferSocket&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

  private:
    const int fd_;
    TransferControl* const control_;
    bool attached_ = false;
};

// IPv4 mode: the host's address, or the one it had last time when the lookup fails.
std::string LookUpIpv4(const std::string& host, std::string& error) {
    const std::string address = ResolveIpv4(host, &error);
    std::lock_guard<std::mutex> guard(gAddressLock);
    if (!address.empty()) {
        gLastAddress[host] = address;
        return address;
    }
    const auto remembered = gLastAddress.find(host);
    return remembered == gLastAddress.end() ? std::string() : remembered->second;
}

int ConnectByIpv4(const std::string& host, int port, bool upload, double socketTimeout, std::string& error) {
    ConnectFailure failure = ConnectFailure::None;
    const int fd = ConnectIpv4(LookUpIpv4(host, error), port, socketTimeout, failure, error);
    if (fd < 0 && upload && failure == ConnectFailure::Socket) error = "could not create socket";
    if (fd < 0 && upload && failure == ConnectFailure::Connect) error = "can not connect to upload server";
    return fd;
}

int ConnectTransfer(const std::string& host, int port, bool upload, double socketTimeout,
                    std::string& error) {
    ConnectFailure failure = ConnectFailure::None;
    return ConnectionManager::AddressInfoMode()
               ? ConnectFirstAddress(host, port, socketTimeout, failure, error)
               : ConnectByIpv4(host, port, upload, socketTimeout, error);
}

// Progress of the body part of a transfer: 2 to 100.
int Percent(int64_t done, int64_t total) {
    return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 98 + 2);
}

// The status line of the upload server's answer: read only until the first line has
// arrived. A limit or the cancel ending the wait is the outcome.
Outcome ReadUploadAnswer(int fd, TransferLimits& limits) {
    std::string answer;
    char buffer[kUploadAnswerBytes];
    while (answer.find('\n') == std::string::npos && answer.size() < kUploadAnswerBytes) {
        if (auto ended = limits.WaitFor(fd, POLLIN, false)) return *ended;
        const ssize_t count = ::recv(fd, buffer, kUploadAnswerBytes - answer.size(), MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (count <= 0) break;
        limits.Moved(0);
        answer.append(buffer, static_cast<size_t>(count));
    }
    const size_t lineEnd = answer.find('\n');
    int status = 0;
    std::string reason;
    if (lineEnd == std::string::npos ||
        !CHttpResponse::ParseStatusLine(answer.substr(0, lineEnd), status, reason))
        return {kTransferFailure, "recv data error."};
    if (status == 200) return {0, "success"};
    return {status, reason};
}

enum class SendEnd { Sent, Failed, Limited };

// Sends all the bytes. Failed: a send failed (outcome: 30002 with the system's text);
// Limited: a limit or the cancel came first (outcome: that).
SendEnd SendAll(int fd, std::string_view bytes, TransferLimits& limits, Outcome& outcome) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (auto ended = limits.WaitFor(fd, POLLOUT, true)) {
            outcome = *ended;
            return SendEnd::Limited;
        }
        const ssize_t count =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (count <= 0) {
            outcome = {kTransferFailure, count < 0 ? SystemErrorText() : "send failed"};
            return SendEnd::Failed;
        }
        sent += static_cast<size_t>(count);
        limits.Moved(static_cast<size_t>(count));
    }
    return SendEnd::Sent;
}

void RunUpload(const std::string& token, const std::string& key, const std::string& bytes,
               const std::string& contentType, IUpdownCallback* callback, const EngineTimings& timings) {
    if (bytes.empty()) {
        callback->OnComplete(kEmptyTransfer, "upload data size is 0");
        return;
    }
    TransferLimits limits(timings, nullptr);
    const std::string host = ConnectionManager::UploadHost();
    const int port = ConnectionManager::UploadPort();
    std::string error;
    const TransferSocket socket(ConnectTransfer(host, port, true, timings.transferSocketTimeout, error),
                                nullptr);
    if (socket.fd() < 0) {
        callback->OnComplete(kTransferFailure, error.c_str());
        return;
    }
    callback->OnProgress(1);
    const std::string request = BuildUploadRequest(host, port, token, key, bytes, contentType);
    callback->OnProgress(2);
    // In pieces, so that progress is reported during the send; a failed piece ends the
    // sending and the answer (or its absence) tells the outcome. A limit ends the upload.
    for (size_t sent = 0; sent < request.size();) {
        const std::string_view piece = std::string_view(request).substr(sent, kSendPiece);
        Outcome ended;
        const SendEnd end = SendAll(socket.fd(), piece, limits, ended);
        if (end == SendEnd::Limited) {
            callback->OnComplete(ended.status, ended.text.c_str());
            return;
        }
        if (end == SendEnd::Failed) break;
        sent += piece.size();
        const int percent = Percent(static_cast<int64_t>(sent), static_cast<int64_t>(request.size()));
        if (percent <= 99) callback->OnProgress(percent);
    }
    const Outcome outcome = ReadUploadAnswer(socket.fd(), limits);
    if (outcome.status == 0) callback->OnProgress(100);
    callback->OnComplete(outcome.status, outcome.text.c_str());
}

// Receives the answer into response until it is complete, refused, the peer stops, or a
// limit or the cancel ends it.
Outcome ReceiveDownload(int fd, CHttpResponse& response, IUpdownCallback* callback, TransferLimits& limits) {
    uint8_t buffer[kReceivePiece];
    while (true) {
        if (auto ended = limits.WaitFor(fd, POLLIN, true)) return *ended;
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // A cancel shuts the socket down: what the receive then says is no fault of the peer.
        if (count <= 0) {
            if (auto cancelled = limits.Cancelled()) return *cancelled;
        }
        if (count < 0) return {kTransferFailure, SystemErrorText()};
        if (count == 0) return {kTransferFailure, "connection closed"};
        limits.Moved(static_cast<size_t>(count));
        if (!response.Feed(buffer, static_cast<size_t>(count)))
            return {kTransferFailure, CHttpResponse::FaultText(response.GetFault())};
        if (!response.HeaderComplete()) continue;
        if (!response.Accepted()) return {response.Status(), response.Reason()};
        if (response.Total() < 1) return {kEmptyTransfer, "download data size is 0"};
        if (!response.BodyComplete()) {
            callback->OnProgress(Percent(response.BodyBytes(), response.Total()));
            continue;
        }
        callback->OnProgress(100);
        callback->OnData(static_cast<int>(response.Total()), response.Body().data());
        return {0, "ok"};
    }
}

void RunDownload(const std::string& url, IUpdownCallback* callback, const EngineTimings& timings,
                 TransferControl* control) {
    TransferLimits limits(timings, control);
    if (auto cancelled = limits.Cancelled()) {
        callback->OnComplete(cancelled->status, cancelled->text.c_str());
        return;
    }
    const auto target = ParseDownloadUrl(url);
    if (!target) {
        callback->OnComplete(kTransferFailure, "unsupported url");
        return;
    }
    std::string error;
    const TransferSocket socket(
        ConnectTransfer(target->host, target->port, false, timings.transferSocketTimeout, error), control);
    if (socket.fd() < 0) {
        callback->OnComplete(kTransferFailure, error.c_str());
        return;
    }
    std::string resumed = LoadResumeFile(url);
    callback->OnProgress(1);
    const std::string request = BuildDownloadRequest(*target, resumed.size());
    callback->OnProgress(2);
    CHttpResponse response(std::move(resumed));
    Outcome outcome;
    if (SendAll(socket.fd(), request, limits, outcome) == SendEnd::Sent)
        outcome = ReceiveDownload(socket.fd(), response, callback, limits);
    // Kept before the result is reported, so that a retry started from the report finds it;
    // a cancelled download keeps nothing.
    if (outcome.status != 0 && outcome.status != codes::kTransferCancelled && response.Accepted() &&
        response.GetFault() == CHttpResponse::Fault::None && response.Total() > 0 &&
        response.BodyBytes() > 0 && response.Header("Accept-Ranges") == "bytes")
        SaveResumeFile(url, std::string_view(reinterpret_cast<const char*>(response.Body().data()),
                                             static_cast<size_t>(response.BodyBytes())));
    callback->OnComplete(outcome.status, outcome.text.c_str());
}

void StartTransfer(DetachedThreads& pool, std::function<void()> body, IUpdownCallback* callback,
                   const std::shared_ptr<TransferControl>& control = nullptr) {
    const void* tag = control.get();
    // A cancel while the transfer waits for a slot lets it report at once; the pool outlives
    // every control.
    if (control) control->SetOnCancel([&pool, tag] { pool.Expedite(tag); });
    if (!pool.Start(std::move(body), tag)) {
        callback->OnComplete(kTransferFailure, "cannot start a transfer");
        return;
    }
    // Cancelled before it was queued: the hook found nothing to take out.
    if (control && control->Cancelled()) pool.Expedite(tag);
}

}  // namespace

void HttpUpload(const std::string& token, const std::string& key, std::string bytes,
                const std::string& contentType, IUpdownCallback* callback, const EngineTimings& timings) {
    if (callback == nullptr) return;
    StartTransfer(
        Uploads(),
        [token, key, data = std::move(bytes), contentType, callback, timings] {
            RunUpload(token, key, data, contentType, callback, timings);
        },
        callback);
}

void HttpDownload(const std::string& url, IUpdownCallback* callback, const EngineTimings& timings,
                  std::shared_ptr<TransferControl> control) {
    if (callback == nullptr) return;
    StartTransfer(
        Downloads(),
        [url, callback, timings, control] { RunDownload(url, callback, timings, control.get()); }, callback,
        control);
}

bool WaitForTransfers(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const auto left = [until] {
        return std::max(0.0, std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count());
    };
    return Uploads().Wait(left()) && Downloads().Wait(left());
}

int QueuedTransfers() {
    return Uploads().Waiting() + Downloads().Waiting();
}

int QueuedDownloads() {
    return Downloads().Waiting();
}

std::string BuildUploadRequest(const std::string& host, int port, const std::string& token,
                               const std::string& key, std::string_view bytes,
                               const std::string& contentType) {
    const std::string delimiter = "--" + std::string(kUploadBoundary) + "\r\n";
    const std::string disposition = "Content-Disposition: form-data; name=";
    const std::string bodyHead = delimiter + disposition + "\"token\"\r\n\r\n" + token + "\r\n" + delimiter +
                                 disposition + "\"key\"\r\n\r\n" + key + "\r\n" + delimiter + disposition +
                                 "\"file\"; filename=\"" + key + "\"\r\nContent-Type: " + contentType +
                                 "\r\n\r\n";
    const std::string closing = "\r\n--" + std::string(kUploadBoundary) + "--";
    const size_t bodyLength = bodyHead.size() + bytes.size() + closing.size();
    std::string request = "POST / HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                          "\r\nContent-Type: multipart/form-data; boundary=" + std::string(kUploadBoundary) +
                          "\r\nContent-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
    request.reserve(request.size() + bodyLength);
    request += bodyHead;
    request.append(bytes);
    request += closing;
    return request;
}

std::optional<DownloadTarget> ParseDownloadUrl(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() <= kScheme.size() || strncasecmp(url.c_str(), kScheme.data(), kScheme.size()) != 0)
        return std::nullopt;
    const size_t hostStart = kScheme.size();
    const size_t hostEnd = std::min(url.find_first_of(":/?#", hostStart), url.size());
    DownloadTarget target;
    target.host = url.substr(hostStart, hostEnd - hostStart);
    if (target.host.empty() || target.host.find_first_of("@ \t\r\n") != std::string::npos)
        return std::nullopt;
    size_t pathStart = hostEnd;
    if (hostEnd < url.size() && url[hostEnd] == ':') {
        pathStart = std::min(url.find_first_of("/?#", hostEnd), url.size());
        const std::string port = url.substr(hostEnd + 1, pathStart - hostEnd - 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        target.port = static_cast<int>(ParseDecimal(port));
        if (target.port < 1 || target.port > 65535) return std::nullopt;
    }
    target.path = url.substr(pathStart, std::min(url.find('#', pathStart), url.size()) - pathStart);
    if (target.path.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
    if (target.path.empty() || target.path.front() != '/') target.path.insert(0, "/");
    return target;
}

std::string BuildDownloadRequest(const DownloadTarget& target, size_t resumedCount) {
    std::string request =
        "GET " + target.path + " HTTP/1.1\r\nHost: " + target.host +
        "\r\nConnection: keep-alive\r\n"
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
        "User-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_3) AppleWebKit/537.36 (KHTML, "
        "like Gecko) Chrome/35.0.1916.153 Safari/537.36\r\n"
        "Accept-Encoding: gzip,deflate,sdch\r\nAccept-Language: zh-CN,zh;q=0.8\r\n";
    if (resumedCount > 0) request += "Range: bytes=" + std::to_string(resumedCount) + "-\r\n";
    return request + "\r\n";
}

std::string ResumeFilePath(const std::string& url) {
    Md5 digest(url.data(), url.size());
    return CacheFilePath(digest.HexDigest() + ".tmp");
}

std::string LoadResumeFile(const std::string& url) {
    const std::string path = ResumeFilePath(url);
    if (path.empty()) return {};
    auto bytes = base::files::read(path);
    if (!bytes) return {};
    base::files::remove(path);
    if (static_cast<int64_t>(bytes->size()) > CHttpResponse::kMaxBodyBytes) return {};
    return std::move(*bytes);
}

bool SaveResumeFile(const std::string& url, std::string_view bytes) {
    const std::string path = ResumeFilePath(url);
    return !path.empty() && base::files::writeAtomically(path, bytes, true);
}

}  // namespace Vexaro
