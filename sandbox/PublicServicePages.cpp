#include "sandbox/PublicServicePages.h"

#include <nlohmann/json.hpp>

#include "sandbox/BackendServer.h"
#include "sandbox/QrCodePage.h"

namespace sandbox {
namespace {

struct Article {
    const char* title;
    const char* body;
};

constexpr Article kArticles[kArticleCount] = {
    {"黄金行情早报", "今日金价小幅上涨，足金饰品报价每克上调三元。门店销售旺季将至，各地珠宝企业加紧招聘。"},
    {"本周热门职位", "珠宝设计师、黄金柜台销售、翡翠鉴定师是本周投递最多的职位。登录后可查看推荐。"},
    {"翡翠鉴定入门", "看颜色、看种水、看绺裂：三步认识一块翡翠。想了解更多，请关注本公众号。"},
};

std::string articlePage(const Article& article) {
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + article.title +
           "</title></head><body><h1>" + article.title + "</h1><p>" + article.body +
           "</p><p>本页面通过公众号接口获取登录凭证。</p></body></html>";
}

}  // namespace

std::string publicServiceArticleUrl(const std::string& pagesRoot, int article) {
    return pagesRoot + kPublicServicePagesPrefix + "articles/" + std::to_string(article) + ".html";
}

std::string publicServiceMenuJson(const std::string& serviceId, const std::string& pagesRoot) {
    auto page = [&](const char* id, int article) {
        return nlohmann::ordered_json{{"id", id},
                                      {"name", kArticles[article - 1].title},
                                      {"type", 1},
                                      {"url", publicServiceArticleUrl(pagesRoot, article)}};
    };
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
            if (path == std::string(kPublicServicePagesPrefix) + "articles/" + std::to_string(article) + ".html")
                return RawAnswer{200, articlePage(kArticles[article - 1]), "text/html; charset=utf-8", {}};
        }
        return RawAnswer{404, "not found", "text/plain; charset=utf-8", {}};
    });
}

}  // namespace sandbox
