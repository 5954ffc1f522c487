#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One article of a public service: picture, title, digest and link.
struct VXRichContentItem {
    std::optional<std::string> title;
    std::optional<std::string> digest;  // the short summary under the title
    std::optional<std::string> imageURL;
    std::optional<std::string> url;  // the article's page
    std::optional<std::string> extra;

    static VXRichContentItem messageWithTitle(std::optional<std::string> title, std::optional<std::string> digest,
                                              std::optional<std::string> imageURL, std::optional<std::string> url,
                                              std::optional<std::string> extra) {
        return {std::move(title), std::move(digest), std::move(imageURL), std::move(url), std::move(extra)};
    }
    // The same without a page.
    static VXRichContentItem messageWithTitle(std::optional<std::string> title, std::optional<std::string> digest,
                                              std::optional<std::string> imageURL, std::optional<std::string> extra) {
        return {std::move(title), std::move(digest), std::move(imageURL), std::nullopt, std::move(extra)};
    }

    // An article of an article body: "title", "digest", "picurl" (into imageURL) and "url" as
    // texts, extra unset; nullopt when element is no object.
    static std::optional<VXRichContentItem> fromArticleObject(const nlohmann::json& element);

    bool operator==(const VXRichContentItem&) const = default;
};
