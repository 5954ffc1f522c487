#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "im/engine/EngineTimings.h"

// Media files to and from the messaging service's file-storage server: one multipart POST
// per upload and one GET per download, each on a detached thread. Uploads and downloads have
// slots of their own: at most kMaxRunningUploads uploads and kMaxRunningDownloads downloads
// run at a time, and later ones of each kind wait in arrival order, so no download, however
// slow its server, keeps the user's own sends waiting. Every transfer ends within the
// limits of its EngineTimings (overall deadline, minimum rate, silence; see there). Progress,
// the downloaded body and the one result reach the transfer's IUpdownCallback on its thread.
// A download that breaks off keeps what arrived in a resume file of the cache directory and
// asks for the rest with a range request the next time the same URL is fetched; a cancelled
// one keeps nothing.
namespace Vexaro {

class IUpdownCallback;
class TransferControl;

inline constexpr int kMaxRunningUploads = 4;
inline constexpr int kMaxRunningDownloads = 4;

// Uploads the bytes to the upload server (ConnectionManager::UploadHost and UploadPort)
// under the key. Results: 0 "success"; 32002 "upload data size is 0" without connecting;
// 30002 for address, socket, connect and receive failures and for a limit of the timings
// ("transfer deadline passed", "transfer too slow"); else the HTTP status with its reason
// text. The callback must stay alive until its OnComplete.
void HttpUpload(const std::string& token, const std::string& key, std::string bytes,
                const std::string& contentType, IUpdownCallback* callback, const EngineTimings& timings = {});
// Downloads an http URL. Results: 0 "ok" after OnData with the whole body; 32002 "download
// data size is 0" for an answer without a positive size; the HTTP status with its reason
// for an answer other than 200 or 206; 30002 for other URLs, transport failures, a limit of
// the timings and answers that are refused (malformed, longer than announced, not
// continuing the resumed bytes); 32003 "transfer cancelled" once the control (when given)
// is cancelled. The callback must stay alive until its OnComplete.
void HttpDownload(const std::string& url, IUpdownCallback* callback, const EngineTimings& timings = {},
                  std::shared_ptr<TransferControl> control = nullptr);

// Waits (real time) until no transfer runs or waits; false on time-out.
bool WaitForTransfers(double seconds);
// Transfers waiting for a running one of their kind to end, and downloads alone.
[[nodiscard]] int QueuedTransfers();
[[nodiscard]] int QueuedDownloads();

// The upload request for the upload server host:port, as sent: head, multipart body of the
// token, key and file parts, and the closing boundary.
[[nodiscard]] std::string BuildUploadRequest(const std::string& host, int port, const std::string& token,
                                             const std::string& key, std::string_view bytes,
                                             const std::string& contentType);

struct DownloadTarget {
    std::string host;
    int port = 80;
    // From the "/" after the host; "/" when the URL has no path.
    std::string path;
};
// Only "http://" URLs (any case) with a host and a port from 1 to 65535.
[[nodiscard]] std::optional<DownloadTarget> ParseDownloadUrl(const std::string& url);
// The GET request; a resumed count above 0 adds "Range: bytes=<count>-".
[[nodiscard]] std::string BuildDownloadRequest(const DownloadTarget& target, size_t resumedCount);

// The resume file of a URL: the cache directory, "/", the URL's MD5 digest and ".tmp"
// (the URL's own text never reaches the file system); empty without a cache directory.
[[nodiscard]] std::string ResumeFilePath(const std::string& url);
// Reads and deletes the resume file; empty when there is none.
[[nodiscard]] std::string LoadResumeFile(const std::string& url);
bool SaveResumeFile(const std::string& url, std::string_view bytes);

}  // namespace Vexaro
