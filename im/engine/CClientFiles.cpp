/*
 * Starts one command for each upload or download and gives downloads the directory they are to
 * use.
 */
#include "im/engine/CClient.h"
#include "im/engine/CDownFileCommand.h"
#include "im/engine/CSendFileCommand.h"

namespace Vexaro {

void CClient::UploadFile(const std::string& targetId, int conversationType, int mediaType,
                         const uint8_t* bytes, int64_t length, ImageListener* listener) {
    Start(new CSendFileCommand(targetId, conversationType, mediaType, bytes, length, listener));
}

void CClient::DownloadFile(const std::string& targetId, int conversationType, int mediaType,
                           const std::string& url, ImageListener* listener,
                           std::shared_ptr<TransferControl> control) {
    // CacheDirectory takes lock_, copies the path and releases the lock while the arguments are
    // built, so lock_ is not held when Start runs.
    Start(new CDownFileCommand(CacheDirectory(), targetId, conversationType, mediaType, url, listener,
                               std::move(control)));
}

std::string CClient::CacheDirectory() {
    std::lock_guard<std::mutex> guard(lock_);
    return cacheDirectory_;
}

}  // namespace Vexaro
