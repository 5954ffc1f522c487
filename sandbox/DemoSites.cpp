/*
 * Serves the demo's web sites, one per host, under a common path prefix. installDemoSites reads
 * the site files once into a map and registers a handler that splits a request into host and path;
 * sitePage then tries the files, the shared look and pictures, and last the pages built from the
 * company and position records. Those records are read afresh for each request while the handler
 * holds the data's mutex, and the helpers below it rely on that lock. What nothing matches ends in
 * missing().
 */
#include "sandbox/DemoSites.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

using fields::text;
using fields::textOrNumber;

// The positions a company's home page lists: enough to show what it recruits for.
constexpr std::size_t kHomePagePositions = 30;

struct SiteFile {
    std::string contentType;
    std::string body;
};
// By "<host>/<path>", the path as the file lies under the host's folder.
using SiteFiles = std::map<std::string, SiteFile>;

// A missing sites folder gives an empty map, so the record pages still work without it. An error
// while walking ends the walk and keeps what was read so far.
SiteFiles readSiteFiles(const std::string& dataFolder) {
    SiteFiles files;
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::path(dataFolder) / "sites";
    if (!std::filesystem::is_directory(root, ec)) return files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in.is_open()) continue;
        std::stringstream bytes;
        bytes << in.rdbuf();
        // generic_string writes the key with "/" on every platform, as sitePage looks it up:
        // sites/a.example/notes/1.html is kept as "a.example/notes/1.html".
        files[std::filesystem::relative(it->path(), root, ec).generic_string()] = {
            webContentType(it->path().filename().string()), bytes.str()};
    }
    return files;
}

// The title is escaped here but the body goes in as it is, so callers must escape the record
// values they put into it. The stylesheet link starts at the host's root, where sitePage answers
// site.css for any host.
RawAnswer page(int status, const std::string& title, const std::string& body) {
    return {status,
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><meta name=\"viewport\" "
            "content=\"width=device-width, initial-scale=1\"><title>" +
                escapeHtml(title) + "</title>\n<link rel=\"stylesheet\" href=\"/site.css\"></head>\n<body>\n" + body +
                "</body>\n</html>\n",
            "text/html; charset=utf-8"};
}

RawAnswer missing() {
    return page(404, "页面不存在", "<h1>页面不存在</h1>\n<p>您访问的页面不存在或已删除。</p>\n");
}

// Each line of a text as a paragraph.
std::string paragraphs(const std::string& value) {
    std::string out;
    std::string_view rest = value;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        // Blank lines give no paragraph: "a\n\nb" makes two. With no line break left, end is the
        // size of the rest, and the min below keeps remove_prefix within it.
        if (end > 0) out += "<p>" + escapeHtml(std::string(rest.substr(0, end))) + "</p>\n";
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

// The name is written unescaped and is meant for fixed labels; the value is escaped, and an empty
// one reads "不限".
std::string row(const char* name, const std::string& value) {
    return std::string("<tr><th>") + name + "</th><td>" + escapeHtml(value.empty() ? "不限" : value) +
           "</td></tr>\n";
}

// Website goes through siteHost like the requested host, so scheme, path and letter case make no
// difference. The first company that matches wins, and an empty host matches none, or it would
// meet companies without a web address. The pointer leads into data and is good only while the
// mutex is held.
const nlohmann::json* companyOfHost(DemoData& data, const std::string& host) {
    auto file = data.files.find("companies.json");
    if (file == data.files.end() || !file->second.is_object() || !file->second.contains("companies")) return nullptr;
    for (const auto& company : file->second["companies"])
        if (company.is_object() && !host.empty() && siteHost(text(company, "Website")) == host) return &company;
    return nullptr;
}

RawAnswer companyHome(DemoData& data, const nlohmann::json& company) {
    const std::string id = textOrNumber(company, "CompanyId"), name = text(company, "CompanyName");
    std::string body = "<h1>" + escapeHtml(name) + "</h1>\n";
    if (const std::string idea = text(company, "CompanyIdea"); !idea.empty())
        body += "<p class=\"note\">" + escapeHtml(idea) + "</p>\n";
    body += paragraphs(text(company, "CompanyInformation"));
    body += "<h2>联系我们</h2>\n<table>\n" + row("地址", text(company, "Address")) + row("电话", text(company, "Tel")) +
            row("邮箱", text(company, "Email")) + "</table>\n";
    std::string jobs;
    std::size_t listed = 0;
    if (const nlohmann::json* positions = positionList(data)) {
        for (const auto& position : *positions) {
            if (listed == kHomePagePositions) break;
            // Positions passed over here do not count towards the limit, so the page shows the
            // first 30 open ones of this company in list order.
            if (!position.is_object() || textOrNumber(position, "CompanyId") != id || !positionOpen(position)) continue;
            jobs += "<li><a href=\"/jobs/" + escapeHtml(textOrNumber(position, "ID")) + "\">" +
                    escapeHtml(text(position, "PostName")) + "</a>　" + escapeHtml(text(position, "Payroll")) + "</li>\n";
            ++listed;
        }
    }
    body += "<h2>热招职位</h2>\n" + (jobs.empty() ? std::string("<p>暂无招聘中的职位。</p>\n") : "<ul>\n" + jobs + "</ul>\n");
    return page(200, name, body);
}

RawAnswer companyPosition(DemoData& data, const nlohmann::json& company, const std::string& positionId) {
    const nlohmann::json* position = nullptr;
    // The search does not stop at a match, so if an id occurs twice the later position is shown.
    if (const nlohmann::json* positions = positionList(data))
        for (const auto& candidate : *positions)
            if (candidate.is_object() && textOrNumber(candidate, "ID") == positionId) position = &candidate;
    // A position is shown only on its own company's host; under another company's host the same id
    // answers 404.
    if (!position || textOrNumber(*position, "CompanyId") != textOrNumber(company, "CompanyId")) return missing();
    const std::string title = text(*position, "PostName"), name = text(company, "CompanyName");
    std::string body = "<h1>" + escapeHtml(title) + "</h1>\n<p>" + escapeHtml(name) + "</p>\n";
    // A closed position keeps its page, with status 200 and this note, so older links still lead
    // somewhere, while companyHome no longer lists it.
    if (!positionOpen(*position)) body += "<p class=\"note\">该职位已停止招聘。</p>\n";
    body += "<table>\n" + row("薪资", text(*position, "Payroll")) + row("工作地点", text(*position, "Area")) +
            row("工作性质", text(*position, "JobType")) + row("工作经验", text(*position, "ExperienceYear")) +
            row("学历", text(*position, "AcademicRequirements")) + row("福利", text(*position, "Welfare")) +
            "</table>\n";
    body += "<h2>职位描述</h2>\n" + paragraphs(text(*position, "JobDescription"));
    body += "<h2>任职要求</h2>\n" + paragraphs(text(*position, "Requirements"));
    body += "<p><a href=\"/\">" + escapeHtml(name) + "首页</a></p>\n";
    return page(200, title + " - " + name, body);
}

RawAnswer sitePage(DemoData& data, const SiteFiles& files, const std::string& host, const std::string& path) {
    // Files come first, so one in a host's folder replaces the shared or generated page of the
    // same path. For "notes" this tries "notes", "notes.html" and "notes/index.html".
    for (const std::string& candidate : {path, path + ".html", path.empty() ? "index.html" : path + "/index.html"}) {
        if (candidate.empty()) continue;
        if (auto file = files.find(host + "/" + candidate); file != files.end())
            return {200, file->second.body, file->second.contentType};
    }
    // The demo's shared look and pictures, on every site.
    const std::string webPath = path == "site.css"         ? "Pages/kqx.css"
                                : path.starts_with("images/") ? "Images/" + path.substr(7)
                                                              : "";
    // "images/a.png" becomes "Images/a.png", the 7 being the length of "images/". These paths end
    // here: a name not among the web files answers 404 and is not tried as a company page.
    if (!webPath.empty()) {
        for (const auto& file : data.webFiles)
            if (file.controller + "/" + file.name == webPath) return {200, file.body, file.contentType};
        return missing();
    }
    const nlohmann::json* company = companyOfHost(data, host);
    if (!company) return missing();
    if (path.empty() || path == "index.html") return companyHome(data, *company);
    // Drops the 5 characters of "jobs/", leaving the id that companyHome put in its link.
    if (path.starts_with("jobs/")) return companyPosition(data, *company, path.substr(5));
    return missing();
}

}  // namespace

std::string siteHost(const std::string& address) {
    std::string_view rest = address;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#:"));
    std::string host(rest);
    // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
    // beyond ASCII can have as plain char.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return host;
}

void installDemoSites(BackendServer& server, std::shared_ptr<DemoData> data, const std::string& dataFolder) {
    // Shared by the copies of the handler and const, so it is read without a lock; files added to
    // the folder later do not show.
    auto files = std::make_shared<const SiteFiles>(readSiteFiles(dataFolder));
    server.handlePage(kDemoSitesPrefix, [data, files](const std::string& path) {
        // Counts on the path beginning with the prefix, which is cut off by length alone.
        const std::string_view rest = std::string_view(path).substr(std::string_view(kDemoSitesPrefix).size());
        const std::size_t slash = rest.find('/');
        const std::string host = siteHost(std::string(rest.substr(0, slash)));
        // With no slash after the host the site path is empty, which means the home page. Slashes
        // at the end are dropped next, so "notes/" and "notes" find the same page.
        std::string sitePath = slash == std::string_view::npos ? "" : std::string(rest.substr(slash + 1));
        while (!sitePath.empty() && sitePath.back() == '/') sitePath.pop_back();
        if (host.empty()) return missing();
        // Held until the whole page is built, because sitePage works with pointers into the
        // records.
        std::lock_guard lock(data->mutex);
        return sitePage(*data, *files, host, sitePath);
    });
}

}  // namespace sandbox
