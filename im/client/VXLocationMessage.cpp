/*
 * Carries a place between its fields in memory, the JSON body that is sent and the keyed archive.
 * messageWithLocationImage builds a place with a scaled picture and a name, encode turns it into a
 * body, and decodeWithData reads such a body into an existing object. The archive pair works on
 * the same fields but hands over the picture with or without a name, while the JSON body ties the
 * picture to the name.
 */
#include "im/client/VXLocationMessage.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "im/client/VXUtilities.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageArchiving.h"

namespace {

// Runs while the program's static objects are set up, so an archive can name this class before
// other code has used it. The name must stay equal to what archiveClassName() returns.
[[maybe_unused]] const bool kLocationMessageArchivable =
    base::archive::registerClass<VXLocationMessage>(VXLocationMessage::className());

// The map picture is sent at this size and quality, not at the configured thumbnail ones.
constexpr ui::Size kPictureBox{360, 360};
constexpr float kPictureQuality = 0.3f;

// The format must take exactly two doubles. Text beyond 127 characters is cut off, not written
// past the buffer; 116.4 and 39.9 with "%lf %lf" give "116.400000 39.900000".
std::string formatted(const char* format, double first, double second) {
    char text[128];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

}  // namespace

std::shared_ptr<VXLocationMessage> VXLocationMessage::messageWithLocationImage(
    const std::shared_ptr<const ui::Image>& image, device::Coordinate2D location,
    std::optional<std::string> locationName) {
    auto message = std::make_shared<VXLocationMessage>();
    message->thumbnailImage = VXUtilities::imageByScalingAndCropSize(image, kPictureBox);
    message->location = location;
    // An empty name still counts as a name and is kept. Either way the place ends up with one, so
    // encode() writes "poi" and "content" for it.
    message->locationName =
        locationName ? std::move(locationName) : formatted("%lf %lf", location.longitude, location.latitude);
    return message;
}

std::optional<std::string> VXLocationMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    body["longitude"] = location.longitude;
    body["latitude"] = location.latitude;
    if (locationName) {
        body["poi"] = *locationName;
        std::optional<std::string> jpeg = VXUtilities::compressedImage(thumbnailImage, kPictureQuality);
        body["content"] = jpeg ? VXUtilities::base64EncodedStringFrom(*jpeg) : std::string();
    }
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXLocationMessage::decodeWithData(const std::optional<std::string>& data) {
    // A place keeps no raw body: one that cannot be read leaves everything as it was.
    auto keptRawData = rawJSONData;
    bool read = decodeBody(data, [this](const VXDictionary& body) {
        std::optional<std::string> picture = body.stringObjectForKey("content");
        std::optional<std::string> jpeg = picture ? VXUtilities::dataWithBase64EncodedString(*picture) : std::nullopt;
        thumbnailImage = jpeg ? VXUtilities::embeddedPicture(*jpeg) : nullptr;
        extra = body.stringObjectForKey("extra");
        auto latitude = body.doubleForKey("latitude");
        auto longitude = body.doubleForKey("longitude");
        // Both or neither: with (1, 2) held, a body carrying only latitude 5 leaves (1, 2). The
        // other fields differ, as a missing key clears them.
        if (latitude && longitude) location = {*latitude, *longitude};
        locationName = body.stringObjectForKey("poi");
    });
    if (!read) rawJSONData = std::move(keptRawData);
}

std::string VXLocationMessage::description() const {
    return formatted("location info (%f, %f)", location.longitude, location.latitude);
}

void VXLocationMessage::encodeWithCoder(base::archive::KeyedArchiver& coder) const {
    coder.encodeString(extra, "extra");
    ui::encodeImage(coder, thumbnailImage, "thumbnailImage");
    coder.encodeString(locationName, "locationName");
    coder.encodeDouble(location.latitude, "latitude");
    coder.encodeDouble(location.longitude, "longitude");
}

void VXLocationMessage::initWithCoder(base::archive::KeyedUnarchiver& coder) {
    extra = coder.decodeString("extra");
    thumbnailImage = ui::decodeImage(coder, "thumbnailImage");
    locationName = coder.decodeString("locationName");
    location.latitude = coder.decodeDouble("latitude");
    location.longitude = coder.decodeDouble("longitude");
}
