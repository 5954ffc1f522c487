#pragma once

#include <cstdint>
#include <string>

#include "im/engine/QueryCommandBase.h"
#include "im/engine/IUpdownCallback.h"

namespace Vexaro {

class ImageListener;

// Uploads one media file in three exchanges: the upload token ("qnTkn"), the HTTP upload of
// the bytes under a fresh file key, and the download URL of the stored file ("qnUrl"). The
// listener sees the upload's progress and then exactly one OnComplete: 0 with the download
// URL, or the failing step's status with an empty URL. The token answer arrives on the
// connection thread, the upload and the URL query run from the transfer thread.
class CSendFileCommand : public CQueryCommandBase, public IUpdownCallback {
  public:
    enum State { kAskingToken = 0, kUploading = 1, kAskingUrl = 2 };

    // Copies the bytes; mediaType 1 image, 2 voice, 3 video, others plain text.
    CSendFileCommand(const std::string& targetId, int conversationType, int mediaType, const uint8_t* bytes,
                     int64_t length, ImageListener* listener);

    // The transfer's result arrives here too (OnComplete): during the upload it only keeps
    // the status.
    void OnResponse(int status, const char* timeText) override;
    void Execute() override;
    void Decode() override;
    void Complete() override;

    void OnProgress(int percent) override;
    void OnComplete(int status, const char* text) override { OnResponse(status, text); }
    // An upload has no body to take.
    void OnData(int, const uint8_t*) override {}


  private:
    void Ask(const char* topic, bool withKey);

    int mediaType_;
    std::string data_;
    ImageListener* listener_;
    std::string uploadToken_;
    std::string typeName_;
    std::string fileKey_;
    std::string downloadUrl_;
    int state_ = kAskingToken;
};

}  // namespace Vexaro
