#include "im/engine/HttpTransfer.h"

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

// Running transfer threads, so that a test (or shutdown) can wait for them to end. The
// addresses come from other users' messages: a bounded number run at once, whatever arrives.
// Lives for the whole process: a detached transfer may end after static destruction began.
DetachedThreads& Transfers() {
    static auto* const threads = new DetachedThreads(kMaxRunningTransfers);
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

// The status line of the upload server's answer: one read, continued only until the
// first line has arrived.
Outcome ReadUploadAnswer(int fd) {
    std::string answer;
    char buffer[kUploadAnswerBytes];
    while (answer.find('\n') == std::string::npos && answer.size() < kUploadAnswerBytes) {
        const ssize_t count = ::recv(fd, buffer, kUploadAnswerBytes - answer.size(), 0);
        if (count <= 0) break;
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

bool SendAll(int fd, std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

void RunUpload(const std::string& token, const std::string& key, const std::string& bytes,
               const std::string& contentType, IUpdownCallback* callback, double socketTimeout) {
    if (bytes.empty()) {
        callback->OnComplete(kEmptyTransfer, "upload data size is 0");
        return;
    }
    const std::string host = ConnectionManager::UploadHost();
    const int port = ConnectionManager::UploadPort();
    std::string error;
    const int fd = ConnectTransfer(host, port, true, socketTimeout, error);
    if (fd < 0) {
        callback->OnComplete(kTransferFailure, error.c_str());
        return;
    }
    callback->OnProgress(1);
    const std::string request = BuildUploadRequest(host, port, token, key, bytes, contentType);
    callback->OnProgress(2);
    // In pieces, so that progress is reported during the send; a failed piece ends the
    // sending and the answer (or its absence) tells the outcome.
    for (size_t sent = 0; sent < request.size();) {
        const std::string_view piece = std::string_view(request).substr(sent, kSendPiece);
        if (!SendAll(fd, piece)) break;
        sent += piece.size();
        const int percent = Percent(static_cast<int64_t>(sent), static_cast<int64_t>(request.size()));
        if (percent <= 99) callback->OnProgress(percent);
    }
    const Outcome outcome = ReadUploadAnswer(fd);
    ::close(fd);
    if (outcome.status == 0) callback->OnProgress(100);
    callback->OnComplete(outcome.status, outcome.text.c_str());
}

// Receives the answer into response until it is complete, refused or the peer stops.
Outcome ReceiveDownload(int fd, CHttpResponse& response, IUpdownCallback* callback) {
    uint8_t buffer[kReceivePiece];
    while (true) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0) return {kTransferFailure, SystemErrorText()};
        if (count == 0) return {kTransferFailure, "connection closed"};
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

void RunDownload(const std::string& url, IUpdownCallback* callback, double socketTimeout) {
    const auto target = ParseDownloadUrl(url);
    if (!target) {
        callback->OnComplete(kTransferFailure, "unsupported url");
        return;
    }
    std::string error;
    const int fd = ConnectTransfer(target->host, target->port, false, socketTimeout, error);
    if (fd < 0) {
        callback->OnComplete(kTransferFailure, error.c_str());
        return;
    }
    std::string resumed = LoadResumeFile(url);
    callback->OnProgress(1);
    const std::string request = BuildDownloadRequest(*target, resumed.size());
    callback->OnProgress(2);
    CHttpResponse response(std::move(resumed));
    const Outcome outcome = SendAll(fd, request) ? ReceiveDownload(fd, response, callback)
                                                 : Outcome{kTransferFailure, SystemErrorText()};
    ::close(fd);
    // Kept before the result is reported, so that a retry started from the report finds it.
    if (outcome.status != 0 && response.Accepted() && response.GetFault() == CHttpResponse::Fault::None &&
        response.Total() > 0 && response.BodyBytes() > 0 && response.Header("Accept-Ranges") == "bytes")
        SaveResumeFile(url, std::string_view(reinterpret_cast<const char*>(response.Body().data()),
                                             static_cast<size_t>(response.BodyBytes())));
    callback->OnComplete(outcome.status, outcome.text.c_str());
}

void StartTransfer(std::function<void()> body, IUpdownCallback* callback) {
    if (!Transfers().Start(std::move(body)))
        callback->OnComplete(kTransferFailure, "cannot start a transfer");
}

}  // namespace

void HttpUpload(const std::string& token, const std::string& key, std::string bytes,
                const std::string& contentType, IUpdownCallback* callback, double socketTimeout) {
    if (callback == nullptr) return;
    StartTransfer([token, key, data = std::move(bytes), contentType, callback,
                   socketTimeout] { RunUpload(token, key, data, contentType, callback, socketTimeout); },
                  callback);
}

void HttpDownload(const std::string& url, IUpdownCallback* callback, double socketTimeout) {
    if (callback == nullptr) return;
    StartTransfer([url, callback, socketTimeout] { RunDownload(url, callback, socketTimeout); }, callback);
}

bool WaitForTransfers(double seconds) {
    return Transfers().Wait(seconds);
}

int QueuedTransfers() {
    return Transfers().Waiting();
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
