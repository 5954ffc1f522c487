/*
 * Serves a small fixed set of articles as HTML pages and builds the menus that link to them. The
 * article number ties the parts together: it runs from 1, picks the element one lower in the
 * article table, and forms the page's address. Menus take titles and addresses from that same
 * table and URL function, so a link and its page agree as long as both use the same prefix and
 * ending. The texts are compiled in, and each page is put together anew when it is asked for.
 */
#include "sandbox/PublicServicePages.h"

#include <nlohmann/json.hpp>

#include "sandbox/BackendServer.h"
#include "sandbox/QrCodePage.h"

namespace sandbox {
namespace {

// The arrays have fixed sizes and articlePage writes out every element, so an article needs all
// three points, both headers and three full rows; a text left out would be a null pointer, which
// the string building cannot take.
struct Article {
    const char* title;
    const char* body;
    // Points of the article, shown as a list.
    const char* points[3];
    // The article's picture among the demo's pictures, its table's headers and rows, and the
    // line it closes with.
    const char* picture;
    const char* headers[2];
    const char* rows[3][2];
    const char* closing;
};

// The order is part of the addresses: the element at index 1 is "articles/2.html". Moving an
// element also changes what the numbers in publicServiceMenuJson open.
constexpr Article kArticles[kArticleCount] = {
    {"黄金行情早报",
     "今日金价小幅上涨，足金饰品报价每克上调三元。门店销售旺季将至，各地珠宝企业加紧招聘。",
     {"国际金价连续三日上涨", "足金饰品报价每克上调三元", "旺季前门店加紧招聘"},
     "hot-1.png",
     {"品类", "今日报价"},
     {{"足金饰品", "每克上调三元"}, {"铂金饰品", "持平"}, {"投资金条", "每克上调二元"}},
     "以上为各地门店早间挂牌价的平均变动，具体以门店当日报价为准。"},
    {"本周热门职位",
     "珠宝设计师、黄金柜台销售、翡翠鉴定师是本周投递最多的职位。登录后可查看推荐。",
     {"珠宝设计师", "黄金柜台销售", "翡翠鉴定师"},
     "hot-2.png",
     {"职位", "投递最多的城市"},
     {{"珠宝设计师", "深圳"}, {"黄金柜台销售", "广州"}, {"翡翠鉴定师", "昆明"}},
     "想找同类职位？在“招聘”页搜索职位名称，或在首页打开“附近职位”。"},
    {"翡翠鉴定入门",
     "看颜色、看种水、看绺裂：三步认识一块翡翠。想了解更多，请关注本公众号。",
     {"看颜色：浓、阳、正、匀", "看种水：透明度与质地", "看绺裂：有无裂纹"},
     "hot-3.png",
     {"看什么", "怎么看"},
     {{"颜色", "自然光下看浓淡与均匀"}, {"种水", "对着光看透明度"}, {"绺裂", "用手电侧照找裂纹"}},
     "下期预告：如何分辨翡翠A货与B货。"},
};

// The demo's shared look and pictures live with the demo backend's pages on the same host.
std::string articlePage(const Article& article) {
    // The texts go into the markup as they are, so an article's strings have to be valid HTML text
    // already.
    std::string page =
        std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + article.title +
        "</title><link rel=\"stylesheet\" href=\"/home/api/Pages/kqx.css\"></head><body><h1>" +
        article.title + "</h1><img class=\"figure\" src=\"/home/api/Images/" + article.picture +
        "\" width=\"220\" height=\"158\" alt=\"\"><p>" + article.body + "</p><ul>";
    for (const char* point : article.points) page += std::string("<li>") + point + "</li>";
    page += std::string("</ul><table><tr><th>") + article.headers[0] + "</th><th>" + article.headers[1] +
            "</th></tr>";
    for (const auto& row : article.rows)
        page += std::string("<tr><td>") + row[0] + "</td><td>" + row[1] + "</td></tr>";
    return page + "</table><p>" + article.closing + "</p></body></html>";
}

}  // namespace

std::string publicServiceArticleUrl(const std::string& pagesRoot, int article) {
    return pagesRoot + kPublicServicePagesPrefix + "articles/" + std::to_string(article) + ".html";
}

std::string publicServiceMenuJson(const std::string& serviceId, const std::string& pagesRoot) {
    // article counts from 1 and is not checked here: 2 takes the title of kArticles[1] and links
    // "articles/2.html". The ordered JSON type keeps the keys in the order written, where the
    // plain one sorts them.
    auto page = [&](const char* id, int article) {
        return nlohmann::ordered_json{{"id", id},
                                      {"name", kArticles[article - 1].title},
                                      {"type", 1},
                                      {"url", publicServiceArticleUrl(pagesRoot, article)}};
    };
    // Made an array at once, so that an unknown serviceId dumps as "[]" and not as "null".
    nlohmann::ordered_json menu = nlohmann::ordered_json::array();
    if (serviceId == "kqx-jobs") {
        menu.push_back(page("jobs-hot", 2));
        menu.push_back({{"id", "jobs-more"},
                        {"name", "行业知识"},
                        {"type", 0},
                        {"children", nlohmann::ordered_json::array({page("jobs-jade", 3), page("jobs-gold", 1)})}});
        // A button: the service hears its id, no page opens.
        menu.push_back({{"id", "jobs-subscribe"}, {"name", "订阅职位"}, {"type", 2}});
    } else if (serviceId == "kqx-news") {
        menu.push_back(page("news-gold", 1));
        menu.push_back(page("news-jade", 3));
    }
    return menu.dump();
}

void installPublicServicePages(BackendServer& server) {
    server.handlePage(kPublicServicePagesPrefix, [](const std::string& path) {
        const std::string portrait = std::string(kPublicServicePagesPrefix) + "portrait.png";
        if (path == portrait) return RawAnswer{200, qrCodePng("kqx-jobs"), "image/png", {}};
        for (int article = 1; article <= kArticleCount; ++article) {
            // Compares the whole path with each valid address instead of parsing a number, so
            // "articles/4.html" and "articles/01.html" both fall through to the 404.
            if (path == std::string(kPublicServicePagesPrefix) + "articles/" + std::to_string(article) + ".html")
                return RawAnswer{200, articlePage(kArticles[article - 1]), "text/html; charset=utf-8", {}};
        }
        return RawAnswer{404, "not found", "text/plain; charset=utf-8", {}};
    });
}

}  // namespace sandbox
