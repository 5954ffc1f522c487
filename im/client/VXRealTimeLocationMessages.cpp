/*
 * Turns four live location sharing contents into JSON bodies and back. The factories fill a new
 * content, encode writes its fields and then the sender into one JSON object, and decodeWithData
 * reads such an object back into the fields. Three of the classes get both directions from one
 * macro because their bodies have the same shape. The status content has its own encode and hands
 * the shared decoder an additional step that rebuilds its location.
 */
#include "im/client/VXRealTimeLocationMessages.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Date.h"

namespace {

// Starts from an explicit object because a default-constructed json value is null, which would be
// written as null rather than {} if no key were added.
nlohmann::json bodyWithExtra(const std::optional<std::string>& extra) {
    nlohmann::json body = nlohmann::json::object();
    if (extra) body["extra"] = *extra;
    return body;
}

// "extra" only when it is a text.
std::optional<std::string> extraOf(const VXDictionary& body) {
    // A missing key and a value such as 5 both give nullopt; the type test has to come first
    // because get<std::string>() throws on anything but a string. The decoder assigns the result
    // as it is, so an extra set earlier is cleared when the new body has none.
    const nlohmann::json* value = body.objectForKey("extra");
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

// Content needs a default constructor and an extra field that can be assigned from an optional
// string.
template <class Content>
std::shared_ptr<Content> withExtra(std::optional<std::string> extra) {
    auto content = std::make_shared<Content>();
    content->extra = std::move(extra);
    return content;
}

}  // namespace

// The four classes decode alike: a body that is not a JSON object sets nothing and keeps the
// raw body the content had.
#define VX_DECODE_EXTRA(Class, ...)                                                 \
    void Class::decodeWithData(const std::optional<std::string>& data) {            \
        auto keptRawData = rawJSONData;                                             \
        bool read = decodeBody(data, [this](const VXDictionary& body) {             \
            extra = extraOf(body);                                                  \
            __VA_ARGS__                                                             \
        });                                                                         \
        if (!read) rawJSONData = std::move(keptRawData);                            \
    }

// Contents that carry nothing but "extra" and the sender.
#define VX_CODE_EXTRA(Class)                          \
    std::optional<std::string> Class::encode() const { \
        nlohmann::json body = bodyWithExtra(extra);    \
        encodeUserInfo(body);                          \
        return jsonData(body);                         \
    }                                                  \
    VX_DECODE_EXTRA(Class)

std::shared_ptr<VXRealTimeLocationJoinMessage> VXRealTimeLocationJoinMessage::messageWithExtra(
    std::optional<std::string> extra) {
    return withExtra<VXRealTimeLocationJoinMessage>(std::move(extra));
}

VX_CODE_EXTRA(VXRealTimeLocationJoinMessage)

std::shared_ptr<VXRealTimeLocationQuitMessage> VXRealTimeLocationQuitMessage::messageWithExtra(
    std::optional<std::string> extra) {
    return withExtra<VXRealTimeLocationQuitMessage>(std::move(extra));
}

VX_CODE_EXTRA(VXRealTimeLocationQuitMessage)

std::optional<std::string> VXRealTimeLocationQuitMessage::conversationDigest() const {
    return "退出位置共享";
}

std::shared_ptr<VXRealTimeLocationStatusMessage> VXRealTimeLocationStatusMessage::messageWithLocation(
    std::optional<device::Location> location) {
    auto content = std::make_shared<VXRealTimeLocationStatusMessage>();
    content->location = std::move(location);
    return content;
}

std::optional<std::string> VXRealTimeLocationStatusMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    // Both coordinates are written or neither, so a reader never gets half a position from here.
    // The location's timestamp stays out of the body.
    if (location) {
        body["latitude"] = location->coordinate.latitude;
        body["longitude"] = location->coordinate.longitude;
    }
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

// The block is pasted into the decoding lambda after extra is assigned, so it runs only once the
// body has been read as an object. A body with just a latitude of 31.5 gives the position 31.5, 0.
// The time is that of decoding, since encode sends none.
VX_DECODE_EXTRA(VXRealTimeLocationStatusMessage, {
    device::Location read;
    read.coordinate.latitude = body.doubleForKey("latitude").value_or(0);
    read.coordinate.longitude = body.doubleForKey("longitude").value_or(0);
    read.timestamp = base::Date::now();
    location = read;
})

std::shared_ptr<VXRealTimeLocationEndMessage> VXRealTimeLocationEndMessage::messageWithExtra(
    std::optional<std::string> extra) {
    return withExtra<VXRealTimeLocationEndMessage>(std::move(extra));
}

VX_CODE_EXTRA(VXRealTimeLocationEndMessage)

std::optional<std::string> VXRealTimeLocationEndMessage::conversationDigest() const {
    return "开始位置共享";
}
