/*
 * Builds an article card and converts it to and from its JSON body. The factories turn missing
 * values into empty texts, so a card fresh from them writes all five keys, while a decoded card
 * leaves out those it holds no text for.
 */
#include "im/client/VXRichContentMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::shared_ptr<VXRichContentMessage> VXRichContentMessage::messageWithTitle(
    std::optional<std::string> title, std::optional<std::string> digest, std::optional<std::string> imageURL,
    std::optional<std::string> url, std::optional<std::string> extra) {
    auto message = std::make_shared<VXRichContentMessage>();
    message->title = title.value_or("");
    message->digest = digest.value_or("");
    message->imageURL = imageURL.value_or("");
    message->url = url.value_or("");
    message->extra = extra.value_or("");
    return message;
}

std::shared_ptr<VXRichContentMessage> VXRichContentMessage::messageWithTitle(
    std::optional<std::string> title, std::optional<std::string> digest, std::optional<std::string> imageURL,
    std::optional<std::string> extra) {
    // The explicit nullopt makes five arguments, which selects the other overload; that one turns
    // it into an empty url.
    return messageWithTitle(std::move(title), std::move(digest), std::move(imageURL), std::nullopt,
                            std::move(extra));
}

std::optional<std::string> VXRichContentMessage::encode() const {
    nlohmann::json body = nlohmann::json::object();
    if (title) body["title"] = *title;
    // Field and key names differ here and for the picture, so a change to either key has to be
    // made in decodeWithData too.
    if (digest) body["content"] = *digest;
    if (imageURL) body["imageUri"] = *imageURL;
    if (url) body["url"] = *url;
    if (extra) body["extra"] = *extra;
    encodeUserInfo(body);
    return jsonData(body);
}

void VXRichContentMessage::decodeWithData(const std::optional<std::string>& data) {
    // No raw body is kept for an article card.
    auto keptRawData = rawJSONData;
    bool read = decodeBody(data, [this](const VXDictionary& body) {
        title = body.stringObjectForKey("title");
        digest = body.stringObjectForKey("content");
        imageURL = body.stringObjectForKey("imageUri");
        url = body.stringObjectForKey("url");
        extra = body.stringObjectForKey("extra");
    });
    // Only a failed read restores the earlier value; after a successful one, whatever decodeBody
    // left there stands.
    if (!read) rawJSONData = std::move(keptRawData);
}
