#pragma once

#include <string>

namespace sandbox {

class BackendServer;

// The demo public services' web pages, served by the backend server over HTTP:
//   GET "/mp/articles/<n>.html"  a demo article (1 to kArticleCount), a page with a title
//   GET "/mp/portrait.png"       the picture the consent page shows for the services
// Anything else under "/mp/" is not found (404).
inline constexpr const char* kPublicServicePagesPrefix = "/mp/";
inline constexpr int kArticleCount = 3;

void installPublicServicePages(BackendServer& server);

// "<pagesRoot>/mp/articles/<n>.html"; pagesRoot is "http://host:port" of the backend server.
[[nodiscard]] std::string publicServiceArticleUrl(const std::string& pagesRoot, int article);
// The menu JSON array of a demo public service ("kqx-jobs", "kqx-news"): web-page items
// (type 1) linking its articles, under a type-0 item with children; "[]" for another id.
[[nodiscard]] std::string publicServiceMenuJson(const std::string& serviceId, const std::string& pagesRoot);

}  // namespace sandbox
