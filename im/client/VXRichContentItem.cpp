/*
 * Turns one JSON article into an item by reading four texts through VXDictionary; an element that
 * VXDictionary does not accept yields nullopt instead of an empty item.
 */
#include "im/client/VXRichContentItem.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

std::optional<VXRichContentItem> VXRichContentItem::fromArticleObject(const nlohmann::json& element) {
    auto article = VXDictionary::initWithDictionary(element);
    if (!article) return std::nullopt;
    return messageWithTitle(article->stringObjectForKey("title"), article->stringObjectForKey("digest"),
                            article->stringObjectForKey("picurl"), article->stringObjectForKey("url"), std::nullopt);
}
