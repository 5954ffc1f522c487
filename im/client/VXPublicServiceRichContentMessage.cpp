/*
 * Decodes a body into its extra text and one article, the first element that yields an item.
 */
#include "im/client/VXPublicServiceRichContentMessage.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"
#include "platform/base/Json.h"

void VXPublicServiceRichContentMessage::decodeWithData(const std::optional<std::string>& data) {
    if (!data) return;
    auto parsed = base::parseJson(*data);
    auto body = parsed ? VXDictionary::initWithDictionary(*parsed) : std::nullopt;
    if (!body) return;
    extra = body->stringObjectForKey("extra");
    const nlohmann::json* articles = body->objectForKey("articles");
    // By now extra has already been replaced; without a usable article, richConent keeps its
    // earlier value.
    if (!articles || !articles->is_array()) return;
    for (const auto& element : *articles) {
        if (auto article = VXRichContentItem::fromArticleObject(element)) {
            richConent = std::move(article);
            return;
        }
    }
}
