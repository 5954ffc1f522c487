/*
 * Decodes a body of several articles into the message, leaving each article element to
 * VXRichContentItem. The checks on the body come before the first field is written.
 */
#include "im/client/VXPublicServiceMultiRichContentMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Json.h"

void VXPublicServiceMultiRichContentMessage::decodeWithData(const std::optional<std::string>& data) {
    if (!data) return;
    auto parsed = base::parseJson(*data);
    auto body = parsed ? VXDictionary::initWithDictionary(*parsed) : std::nullopt;
    if (!body) return;
    std::vector<VXRichContentItem> items;
    const nlohmann::json* articles = body->objectForKey("articles");
    if (articles && articles->is_array()) {
        for (const auto& element : *articles)
            if (auto article = VXRichContentItem::fromArticleObject(element)) items.push_back(std::move(*article));
    }
    // The earlier list is replaced even when no article was read, so it ends up empty.
    richConents = std::move(items);
    extra = body->stringObjectForKey("extra");
    decodeUserInfo(body->objectForKey("user"));
}
