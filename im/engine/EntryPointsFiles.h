#pragma once

#include <cstdint>
#include <memory>

// Entry points for media upload and download. Each reports once through its listener (a
// null listener makes the call do nothing); a refused call reports at once on the caller's
// thread: 33003 "parameter invalid" for a missing argument, 33001 "client uninitialized"
// without a client.
namespace Vexaro {

class ImageListener;
class TransferControl;

// Uploads length bytes (at least 1) for a message to targetId; mediaType 1 image, 2 voice,
// 3 video, others plain text. OnComplete gets 0 and the download URL of the stored file.
void UploadFile(const char* targetId, int conversationType, int mediaType, const uint8_t* data,
                int64_t length, ImageListener* listener);
// Downloads an http URL into the media cache (or finds it there); mediaType 1 image,
// 2 video, 3 audio, 4 file. OnComplete gets 0 and the local path. With a control the caller
// may cancel the download (TransferControl): OnComplete then gets 32003 and nothing is kept.
void DownloadFile(const char* targetId, int conversationType, int mediaType, const char* url,
                  ImageListener* listener, std::shared_ptr<TransferControl> control = nullptr);

}  // namespace Vexaro
