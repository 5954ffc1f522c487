#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "im/engine/CCommand.h"
#include "im/engine/IUpdownCallback.h"
#include "im/engine/StatusCodes.h"

namespace Vexaro {

class ImageListener;
class TransferControl;

// Downloads a media URL into the signed-in user's media cache, or reports the cached file
// at once without any traffic. The cache path is
//   <cache>/<user>/Cache/<conversation kind>/<target>/<media kind>/<MD5 of the URL>
// and is formed when the command is bound to the client: the user id and the target id
// name folders, so anything but plain ids is refused (33003) before a byte moves. The body
// is written in one atomic step when it has arrived whole, so a failed or concurrent
// download never leaves a partial file. The listener gets exactly one OnComplete: 0 with
// the local path, or the failure's status with its text; from the transfer thread, or at
// once on the caller's thread for a cached file or a refusal. A cancelled download (through
// the control given) reports 32003 and writes nothing.
class CDownFileCommand : public CCommand, public IUpdownCallback {
  public:
    // The cache folder cannot be created or the file cannot be written.
    static constexpr int kCacheUnavailable = codes::kNetworkUnavailable;

    CDownFileCommand(const std::string& cacheDirectory, const std::string& targetId, int conversationType,
                     int mediaType, const std::string& url, ImageListener* listener,
                     std::shared_ptr<TransferControl> control = nullptr);

    // Binds and forms the local path from the bound user id.
    void Attach(CClient* client) override;
    void OnResponse(int status, const char* text) override;
    void Execute() override;
    void Decode() override {}
    void Complete() override;

    void OnProgress(int percent) override;
    void OnComplete(int status, const char* text) override { OnResponse(status, text); }
    void OnData(int length, const uint8_t* bytes) override;

    // The cache path of a download; empty when the user id or the target id is not a
    // plain id.
    [[nodiscard]] static std::string LocalPathFor(const std::string& cacheDirectory,
                                                  const std::string& userId, int conversationType,
                                                  const std::string& targetId, int mediaType,
                                                  const std::string& urlDigest);

  private:
    std::string targetId_;
    int conversationType_;
    int mediaType_;
    std::string url_;
    std::string urlDigest_;
    std::string localPath_;
    std::string cacheDirectory_;
    ImageListener* listener_;
    std::shared_ptr<TransferControl> control_;
    // Why the local path is empty, reported instead of downloading.
    int refusal_ = codes::kParameterInvalid;
    std::string refusalText_ = "parameter invalid";
    bool writeFailed_ = false;
    std::string resultText_;
};

}  // namespace Vexaro
