/*
 * Builds, encodes, decodes and archives picture messages. A sender starts from an image or a file
 * path, and encode() turns the held thumbnail into Base64 JPEG text; a receiver stores that text
 * and turns it into a picture when thumbnailImage() is first called. The address is also settled
 * late, when imageUrl() moves an old local path to the current home. Both lazy steps change fields
 * inside const methods, under one non-recursive lock, so code holding it must not call the public
 * accessors or setters.
 */
#include "im/client/VXImageMessage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXUtilities.h"
#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageArchiving.h"

namespace {

// The folders under which the library keeps images, relative to the home.
constexpr const char* kDocuments = "Documents";
constexpr const char* kImageCache = "Library/Caches/Vexaro";

// Evaluated for its side effect: registering the class under its name while statics are
// initialised. The value itself is not read here.
[[maybe_unused]] const bool kImageMessageArchivable =
    base::archive::registerClass<VXImageMessage>(VXImageMessage::className());

}  // namespace

VXImageMessage::ImagePtr VXImageMessage::thumbnailOf(const ImagePtr& image) {
    if (!image) return nullptr;
    const VXLocalConfiguration& configuration = VXLocalConfiguration::sharedInstance();
    ui::Size box{static_cast<double>(configuration.thumbnailWidth()),
                 static_cast<double>(configuration.thumbnailHeight())};
    return VXUtilities::imageByScalingAndCropSize(image, box);
}

std::shared_ptr<VXImageMessage> VXImageMessage::messageWithImage(const ImagePtr& image) {
    auto message = std::make_shared<VXImageMessage>();
    message->originalImage = image;
    message->setThumbnailImage(thumbnailOf(image));
    return message;
}

std::shared_ptr<VXImageMessage> VXImageMessage::messageWithImageURI(const std::optional<std::string>& path) {
    auto message = std::make_shared<VXImageMessage>();
    // A missing path becomes "" rather than an unset address, so encode() still writes "imageUri"
    // for it.
    message->setImageUrl(path.value_or(""));
    if (path && !path->empty()) message->setThumbnailImage(thumbnailOf(ui::Image::withContentsOfFile(*path)));
    return message;
}

void VXImageMessage::setThumbnailImage(ImagePtr image) {
    std::lock_guard lock(lazyFieldsLock_);
    thumbnailImage_ = std::move(image);
}

void VXImageMessage::setImageUrl(std::optional<std::string> url) {
    std::lock_guard lock(lazyFieldsLock_);
    imageUrl_ = std::move(url);
}

std::optional<std::string> VXImageMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    std::string thumbnailText;
    // thumbnailImage() and imageUrl() each take the lock themselves, so it must not be held here.
    // A message received but never displayed gets its thumbnail decoded at this point.
    if (ImagePtr thumbnail = thumbnailImage()) {
        if (auto jpeg = thumbnail->jpegData(VXLocalConfiguration::sharedInstance().thumbnailQuality())) {
            thumbnailText = VXUtilities::base64EncodedStringFrom(*jpeg);
        }
    }
    // Written even when there is no thumbnail or the JPEG step fails; the text is then "".
    body["content"] = std::move(thumbnailText);
    if (auto url = imageUrl()) body["imageUri"] = *url;
    if (extra) body["extra"] = *extra;
    if (full) body["full"] = true;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXImageMessage::decodeWithData(const std::optional<std::string>& data) {
    // No raw body is kept for a picture.
    auto keptRawData = rawJSONData;
    // The lambda assigns the fields directly because the setters would lock the same mutex again.
    // The last two resets belong together: a picture still held would hide the new "content", and
    // a flag still true would stop it from being decoded.
    bool read = decodeBody(data, [this](const VXDictionary& body) {
        std::lock_guard lock(lazyFieldsLock_);
        imageUrl_ = body.stringObjectForKey("imageUri");
        extra = body.stringObjectForKey("extra");
        full = body.numberIsTrueForKey("full");
        thumbnailBase64String = body.stringObjectForKey("content");
        thumbnailImage_ = nullptr;
        thumbnailDecoded_ = false;
    });
    // After a failed read, puts back the value copied before decodeBody ran, whatever that call
    // stored.
    if (!read) rawJSONData = std::move(keptRawData);
}

VXImageMessage::ImagePtr VXImageMessage::thumbnailImage() const {
    // The cell and the conversation screen may read one received picture from two threads:
    // it is decoded once, and neither sees the other's half-made picture.
    std::lock_guard lock(lazyFieldsLock_);
    // A held picture wins over the Base64 text, and the flag keeps text that gave no picture from
    // being tried on each read.
    if (!thumbnailImage_ && !thumbnailDecoded_ && thumbnailBase64String) {
        // Peers' bodies may hold line breaks or stray characters: decode what is there.
        thumbnailImage_ =
            VXUtilities::embeddedPicture(base::crypto::base64DecodeSkippingForeign(*thumbnailBase64String));
    }
    thumbnailDecoded_ = true;
    return thumbnailImage_;
}

bool VXImageMessage::isLocalPath(const std::string& text) {
    return !text.empty() && (text.front() == '/' || text.front() == '~');
}

std::optional<std::string> VXImageMessage::imageUrl() const {
    std::lock_guard lock(lazyFieldsLock_);
    return imageUrlLocked();
}

std::optional<std::string> VXImageMessage::imageUrlLocked() const {
    // Remote addresses, "" and an unset address are returned untouched; only local paths can be
    // moved.
    if (!imageUrl_ || !isLocalPath(*imageUrl_)) return imageUrl_;
    const std::string& path = *imageUrl_;
    const std::string home = base::paths::home();
    // A path already under the current home's folders must stop here, since the search below would
    // match its folder name too.
    if (path.find(base::files::join(home, kDocuments)) != std::string::npos ||
        path.find(base::files::join(home, kImageCache)) != std::string::npos) {
        return imageUrl_;
    }
    // Everything before the folder name is taken as the old home and replaced. With home "/new",
    // "/old/Documents/a.jpg" matches at 5, leaving "Documents/a.jpg", which becomes
    // "/new/Documents/a.jpg". A path with neither folder is kept as it is.
    size_t from = path.find(kDocuments);
    if (from == std::string::npos) from = path.find(kImageCache);
    if (from == std::string::npos) return imageUrl_;
    // Storing the result means the next read finds the path under the current home and returns
    // early.
    imageUrl_ = base::files::join(home, path.substr(from));
    return imageUrl_;
}

void VXImageMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(extra, "extra");
    ui::encodeImage(coder, thumbnailImage(), "thumbnailImage");
    std::optional<std::string> url;
    {
        // Copies the field itself rather than calling imageUrl(), so the path is archived as held,
        // without being moved; that happens when it is read after unarchiving. The block ends the
        // lock before the encoder runs.
        std::lock_guard lock(lazyFieldsLock_);
        url = imageUrl_;
    }
    coder.encodeString(url, "imageUrl");
    ui::encodeImage(coder, originalImage, "originalImage");
}

void VXImageMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    extra = coder.decodeString("extra");
    setThumbnailImage(ui::decodeImage(coder, "thumbnailImage"));
    setImageUrl(coder.decodeString("imageUrl"));
    originalImage = ui::decodeImage(coder, "originalImage");
}
