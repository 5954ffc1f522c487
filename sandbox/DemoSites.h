#pragma once

// The web sites the demo world's texts and records name. They all stand under the names
// reserved for examples (example.com, *.example: platform/net/ExampleHosts.h), which the app
// sends to the server its settings name for them ("net.exampleHostsRoot", this server's
// "/sites"), the host as the path's first segment:
//
//   GET /sites/<host>/<path>   the page of http(s)://<host>/<path>:
//     - a file of the data folder's sites/<host>/: <path>, <path>.html or <path>/index.html
//       (the pages the demo talk links: a company's interview notes, the fair's pages, the
//       news service's articles);
//     - on any of these hosts "site.css", the demo pages' look (web/Pages/kqx.css), and
//       "images/<name>", the demo's shared pictures (web/Images);
//     - on a company's host (its "Website" in companies.json): "" its home page (introduction,
//       contacts, the positions it recruits for), "jobs/<id>" one of its positions;
//     - anything else a page saying so, with status 404.
// Pages are made from the data as it is when asked (a company's edits and new positions show).

#include <memory>
#include <string>

namespace sandbox {

class BackendServer;
struct DemoData;

inline constexpr const char* kDemoSitesPrefix = "/sites/";

// Reads the sites' files of dataFolder (an unreadable one is left out and answers 404) and serves
// the sites on server; the pages read data under its mutex.
void installDemoSites(BackendServer& server, std::shared_ptr<DemoData> data, const std::string& dataFolder);

// The host of a web address as a site's records give it ("www.a.example.com",
// "https://www.a.example.com/x"), in lower case; "" when there is none.
[[nodiscard]] std::string siteHost(const std::string& address);

}  // namespace sandbox
