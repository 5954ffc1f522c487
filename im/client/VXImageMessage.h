#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

namespace ui {
class Image;
}

// "VX:ImgMsg": a picture. The body carries a small JPEG thumbnail (Base64 under "content")
// and the full image's address; the full image itself travels as an upload.
//
// Reading thumbnailImage() and imageUrl() may fill or rewrite the fields they read; they do so
// under a lock, so any number of threads may read one content at once. Changes (the setters,
// decoding, the public fields), as for every content, come from one thread while none reads.
class VXImageMessage : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(VXImageMessage)
  public:
    using ImagePtr = std::shared_ptr<const ui::Image>;

    static std::string getObjectName() { return "VX:ImgMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentCounted; }

    // originalImage = image, with its thumbnail.
    static std::shared_ptr<VXImageMessage> messageWithImage(const ImagePtr& image);
    // imageUrl = path ("" when none is given) with the thumbnail of the picture in that file;
    // no thumbnail when the file holds no picture.
    static std::shared_ptr<VXImageMessage> messageWithImageURI(const std::optional<std::string>& path);

    // The image scaled to fit the thumbnail box of the local configuration (240 x 240 by default), keeping
    // its aspect ratio (smaller images grow), drawn at one pixel a point. nullptr without an image.
    static ImagePtr thumbnailOf(const ImagePtr& image);

    // "content" (always: Base64 of the thumbnail's JPEG, "" without one), "imageUri", "extra"
    // when set, "full": true only when full, and the sender.
    [[nodiscard]] std::optional<std::string> encode() const override;
    // "full" counts only as a non-zero JSON number or a boolean true. The thumbnail is made
    // from "content" on its first read.
    void decodeWithData(const std::optional<std::string>& data) override;

    // The held thumbnail; else the one decoded from thumbnailBase64String on the first read
    // (held from then on; text that gives no picture is not decoded again), within
    // VXUtilities::kMaxEmbeddedPicturePixels: a larger PNG gives none, a larger JPEG is
    // decoded scaled down.
    [[nodiscard]] ImagePtr thumbnailImage() const;
    void setThumbnailImage(ImagePtr image);

    // The remote URL after upload, or a local path before. A local path saved under an earlier
    // home's "Documents" or "Library/Caches/Vexaro" folder is moved into the current home
    // (and kept so) when read.
    [[nodiscard]] std::optional<std::string> imageUrl() const;
    void setImageUrl(std::optional<std::string> url);

    // True when text is not empty and starts with "/" or "~".
    static bool isLocalPath(const std::string& text);

    std::optional<std::string> thumbnailBase64String;  // "content" as received
    ImagePtr originalImage;                            // the full picture while sending; never in the body
    bool full = false;                                 // the full-size original was sent
    std::optional<std::string> extra;

    // Archive keys "extra", "thumbnailImage", "imageUrl", "originalImage".
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(base::archive::KeyedArchiver& coder) const override;
    void initWithCoder(base::archive::KeyedUnarchiver& coder) override;

  private:
    [[nodiscard]] std::optional<std::string> imageUrlLocked() const;

    mutable std::mutex lazyFieldsLock_;  // guards the three below
    mutable std::optional<std::string> imageUrl_;
    mutable ImagePtr thumbnailImage_;
    // thumbnailBase64String was decoded (or a thumbnail set) since it last changed.
    mutable bool thumbnailDecoded_ = false;
};
