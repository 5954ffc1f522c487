/*
 * Serves a media URL from a cache folder of the signed-in user, downloading it over HTTP when the
 * file is not there yet. Attach has to run before Execute, because it forms the local path on
 * which Execute decides between refusal, cached file and transfer. A body goes to disk in OnData,
 * and OnResponse then settles the status and text that Complete hands to the listener. An empty
 * local path stands for a refusal throughout.
 */
#include "im/engine/CDownFileCommand.h"

#include "im/engine/EngineFiles.h"
#include "im/engine/EngineNames.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/ImageListener.h"
#include "im/engine/Md5.h"
#include "im/engine/MessageStore.h"
#include "platform/base/Files.h"

namespace Vexaro {
namespace {

constexpr const char* kCacheUnavailableText = "cannot write the media cache";

}  // namespace

CDownFileCommand::CDownFileCommand(const std::string& cacheDirectory, const std::string& targetId,
                                   int conversationType, int mediaType, const std::string& url,
                                   ImageListener* listener, std::shared_ptr<TransferControl> control)
    : targetId_(targetId),
      conversationType_(conversationType),
      mediaType_(mediaType),
      url_(url),
      urlDigest_(Md5(url.data(), url.size()).HexDigest()),
      cacheDirectory_(cacheDirectory),
      listener_(listener),
      control_(std::move(control)) {}

std::string CDownFileCommand::LocalPathFor(const std::string& cacheDirectory, const std::string& userId,
                                           int conversationType, const std::string& targetId, int mediaType,
                                           const std::string& urlDigest) {
    if (!MessageStore::IsPlainId(userId) || !MessageStore::IsPlainId(targetId)) return {};
    // The digest gives every URL a file name of 32 hex characters, whatever characters or length
    // the URL has.
    return cacheDirectory + "/" + userId + "/Cache/" + ConversationTypeName(conversationType) + "/" +
           targetId + "/" + MediaKindName(mediaType) + "/" + urlDigest;
}

void CDownFileCommand::Attach(CClient* client) {
    CCommand::Attach(client);
    localPath_ =
        LocalPathFor(cacheDirectory_, UserId(), conversationType_, targetId_, mediaType_, urlDigest_);
    // The refusal fields keep their initial "parameter invalid" values here, and Execute reports
    // them.
    if (localPath_.empty()) return;
    if (!MakeDirectories(localPath_, kPrivateDirectoryMode)) {
        // Clearing the path is what makes Execute refuse instead of downloading.
        localPath_.clear();
        refusal_ = kCacheUnavailable;
        refusalText_ = kCacheUnavailableText;
    }
}

void CDownFileCommand::Execute() {
    if (localPath_.empty()) {
        OnResponse(refusal_, refusalText_.c_str());
    } else if (FileExists(localPath_)) {
        OnResponse(0, nullptr);
    } else {
        HttpDownload(url_, this, Timings(), control_);
    }
}

void CDownFileCommand::OnData(int length, const uint8_t* bytes) {
    // Tested before the cast to size_t, which would turn -1 into a huge length.
    if (length < 0 || bytes == nullptr) return;
    writeFailed_ = !base::files::writeAtomically(
        localPath_, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)),
        /*ownerOnly=*/true);
}

void CDownFileCommand::OnResponse(int status, const char* text) {
    // Only a success is overruled by a failed write; a failed transfer keeps its own status and
    // text.
    if (status == 0 && writeFailed_) {
        status = kCacheUnavailable;
        text = kCacheUnavailableText;
    }
    resultText_ = status == 0 ? localPath_ : std::string(text == nullptr ? "" : text);
    // The text is the transfer's message, never a server time.
    CCommand::OnResponse(status, nullptr);
}

void CDownFileCommand::Complete() {
    ImageListener* listener = listener_;
    const int status = Status();
    const std::string text = std::move(resultText_);
    // The listener, status and text are copied out first because the members end here, so the
    // command must have been created with new.
    delete this;
    if (listener != nullptr) listener->OnComplete(status, text.c_str());
}

void CDownFileCommand::OnProgress(int percent) {
    if (listener_ != nullptr) listener_->OnProgress(percent);
}

}  // namespace Vexaro
