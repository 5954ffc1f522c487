/*
 * Checks the arguments of media uploads and downloads, then hands them to the engine client
 * through Post, which tells the listener of a refusal.
 */
#include "im/engine/EntryPointsFiles.h"

#include "im/engine/EntryPointChecks.h"

namespace Vexaro {

void UploadFile(const char* targetId, int conversationType, int mediaType, const uint8_t* data,
                int64_t length, ImageListener* listener) {
    EntryPointChecks::Post(
        listener, targetId != nullptr && data != nullptr && length >= 1, [&](CClient& client) {
            client.UploadFile(targetId, conversationType, mediaType, data, length, listener);
        });
}

void DownloadFile(const char* targetId, int conversationType, int mediaType, const char* url,
                  ImageListener* listener, std::shared_ptr<TransferControl> control) {
    EntryPointChecks::Post(listener, targetId != nullptr && url != nullptr, [&](CClient& client) {
        // Moving out of control works because Post runs the operation at most once; a refused call
        // never reaches the move.
        client.DownloadFile(targetId, conversationType, mediaType, url, listener, std::move(control));
    });
}

}  // namespace Vexaro
