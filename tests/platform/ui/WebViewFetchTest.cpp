// What a page's renderer may have the app fetch for it. The app fetches only the addresses the
// page wrote, where the renderer says it wrote them, and reads and resolves each itself; a page
// from elsewhere reaches nothing of the machine or its local networks; and of what comes, only a
// picture's bytes go to the renderer as a picture, and only a sheet served as one from another
// origin as a sheet. A renderer taken over by its page may answer as it likes: one that asks
// for what the page never wrote is ended, and the page shows as its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageDisplayList.h"
#include "platform/ui/WebView.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/platform/ui/WebViewInWindow.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::PageAnswer;
using ui::PageReference;
using ui::WebView;

std::string pngOf(ui::Color color) {
    return *ui::Image::withColor(color, {8, 8})->pngData();
}

// The web view in a window; its pages come from a loopback server by path, each request of it
// counted, and every download the view asks of its loader is noted.
class WebViewFetchTest : public kqx::testing::WebViewInWindow {
  protected:
    struct File {
        std::string body;
        std::string type;
    };
    struct Asked {
        std::string url;
        bool publicAddressesOnly = false;
    };

    void SetUp() override {
        server.handlePage("/", [this](const std::string& path) -> sandbox::RawAnswer {
            std::lock_guard lock(mutex);
            ++hits[path];
            auto found = files.find(path);
            if (found == files.end()) return {404, "not found", "text/plain", {}};
            return {200, found->second.body, found->second.type, {}};
        });
        show();
        web->setLoader(noting(WebView::httpLoader()));
    }
    void freshNotingView() {
        freshView();
        web->setLoader(noting(WebView::httpLoader()));
    }
    WebView::Loader noting(WebView::Loader loader) {
        return [this, loader](const std::string& url, const WebView::LoadOptions& options,
                              std::function<void(ui::WebPage)> done) {
            asked.push_back({url, options.publicAddressesOnly});
            return loader(url, options, std::move(done));
        };
    }
    [[nodiscard]] int hitsOf(const std::string& path) {
        std::lock_guard lock(mutex);
        return hits[path];
    }
    [[nodiscard]] bool wasAsked(const std::string& url) const {
        return std::any_of(asked.begin(), asked.end(), [&](const Asked& a) { return a.url == url; });
    }
    // A renderer that answers the page's first layout with answer, and then reads its jobs and
    // answers none.
    kqx::testing::RendererProgram answering(const std::string& answer) {
        const std::string file = kqx::testing::sandboxHome() + "/answer.bin";
        std::ofstream(file, std::ios::binary) << answer;
        return kqx::testing::RendererProgram(
            kqx::testing::MisbehavingRenderers::laysOutThen(file, "exec cat <&3 >/dev/null\n"));
    }

    std::mutex mutex;  // the server's threads count hits while the test reads them
    std::map<std::string, File> files;
    std::map<std::string, int> hits;
    std::vector<Asked> asked;
};

// The summary of a page 200 points tall with its pictures and base, as the first layout's answer.
std::string laidOutWith(std::vector<ui::PagePicture> pictures, PageReference base = {}) {
    auto summary = std::make_shared<ui::PageSummary>();
    summary->width = 375;
    summary->height = 200;
    summary->text = "正文";
    summary->pictures = std::move(pictures);
    summary->base = std::move(base);
    PageAnswer answer;
    answer.kind = PageAnswer::Kind::kPage;
    answer.load = 1;
    answer.page = summary;
    return ui::encodePageAnswer(answer);
}

// Fault pinned: the app fetched any address a renderer named as a sheet or a picture and sent
// it the bytes, so a taken-over renderer read services only the user's machine reaches (and
// named its next pictures after what it read). Each reference here is not written where the
// renderer says: nothing is fetched, the renderer is ended and the page shows as its text.
TEST_F(WebViewFetchTest, ARendererAskingForWhatThePageNeverWroteGetsNothingAndIsEnded) {
    const std::string body = "<p>正文</p><img src='a.png'>";
    files["/fetch/page.html"] = {body, "text/html"};
    files["/secret.css"] = {"p{color:red}", "text/css"};
    files["/secret.png"] = {pngOf(ui::Color::rgb(1, 0, 0)), "image/png"};
    const auto at = uint32_t(body.find("a.png"));
    PageAnswer sheets;
    sheets.kind = PageAnswer::Kind::kStyleSheets;
    sheets.load = 1;
    sheets.styleSheets = {{address("/secret.css"), {"/secret.css", "", 0}}};
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"a sheet the page never named", ui::encodePageAnswer(sheets)},
        {"a picture the page never named",
         laidOutWith({{address("/secret.png"), true, {"/secret.png", "", 0}}})},
        {"a picture's text at another place",
         laidOutWith({{address("/secret.png"), true, {"a.png", "", 0}}})},
        {"a picture written in a sheet never fetched",
         laidOutWith({{address("/secret.png"), true, {"a.png", address("/secret.css"), at}}})},
        {"a base the page never wrote",
         laidOutWith({{address("/fetch/a.png"), true, {"a.png", "", at}}}, {address("/"), "", 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const auto program = answering(c.answer);
        freshNotingView();
        web->loadRequest(address("/fetch/page.html"));
        ASSERT_TRUE(waitFor([&] { return shownAsText(); }));
        EXPECT_EQ(web->textCause(), WebView::TextCause::kUnasked);
        EXPECT_EQ(web->pageText(), "正文");
        ASSERT_EQ(asked.size(), 1u) << asked.back().url;
        EXPECT_EQ(asked[0].url, address("/fetch/page.html"));
    }
    EXPECT_EQ(hitsOf("/secret.css"), 0);
    EXPECT_EQ(hitsOf("/secret.png"), 0);
}

// A renderer that names a picture written in the page by another address gets what the page
// wrote, resolved by the view against the page's address and the <base> the page names.
TEST_F(WebViewFetchTest, APictureIsFetchedFromWhereThePageWroteItWhateverTheRendererCallsIt) {
    const std::string body = "<base href='/pictures/'><p>正文</p><img src='a.png'>";
    files["/fetch/page.html"] = {body, "text/html"};
    files["/pictures/a.png"] = {pngOf(ui::Color::rgb(0, 0, 1)), "image/png"};
    files["/secret.png"] = {pngOf(ui::Color::rgb(1, 0, 0)), "image/png"};
    const auto program =
        answering(laidOutWith({{address("/secret.png"), true, {"a.png", "", uint32_t(body.find("a.png"))}}},
                              {"/pictures/", "", uint32_t(body.find("/pictures/"))}));
    freshNotingView();
    web->loadRequest(address("/fetch/page.html"));
    ASSERT_TRUE(waitFor([&] { return hitsOf("/pictures/a.png") == 1 && web->pictureBytesHeld() > 0; }));
    EXPECT_FALSE(shownAsText());
    EXPECT_TRUE(wasAsked(address("/pictures/a.png")));
    EXPECT_FALSE(wasAsked(address("/secret.png")));
    EXPECT_EQ(hitsOf("/secret.png"), 0);
}

// A page of a public host that names pictures and a sheet on this machine (written out, or by a
// name that resolves here) reaches none of them; the same page on this machine (a page of the
// sandbox) gets them, as it gets its own pictures.
TEST_F(WebViewFetchTest, APublicPageReachesNothingOfThisMachine) {
    const std::string port = std::to_string(server.port());
    const std::string body = "<link rel='stylesheet' href='http://127.0.0.1:" + port +
                             "/local/style.css'><p>公开</p><img src='http://127.0.0.1:" + port +
                             "/local/a.png'><img src='http://[::1]:" + port +
                             "/local/b.png'><img src='http://localhost:" + port + "/local/c.png'>";
    files["/local/page.html"] = {body, "text/html"};
    files["/local/style.css"] = {"p{margin:0}", "text/css"};
    for (const char* name : {"/local/a.png", "/local/b.png", "/local/c.png"})
        files[name] = {pngOf(ui::Color::rgb(0, 1, 0)), "image/png"};
    // The public host's page, from the loader as a network would bring it.
    const std::string publicPage = "http://93.184.216.34/page.html";
    const auto loader =
        noting([&, http = WebView::httpLoader()](const std::string& url, const WebView::LoadOptions& options,
                                                 std::function<void(ui::WebPage)> done) {
            if (url != publicPage) return http(url, options, std::move(done));
            ui::WebPage page{body, std::nullopt};
            page.contentType = "text/html";
            page.serverAddress = "93.184.216.34";
            done(std::move(page));
            return WebView::Cancel();
        });
    freshView();
    web->setLoader(loader);
    open(publicPage);
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(web->pageText(), "公开");
    EXPECT_FALSE(wasAsked("http://127.0.0.1:" + port + "/local/style.css"));
    EXPECT_FALSE(wasAsked("http://127.0.0.1:" + port + "/local/a.png"));
    EXPECT_FALSE(wasAsked("http://[::1]:" + port + "/local/b.png"));
    // A name is checked on the address it leads to, as the download connects.
    const auto named = std::find_if(asked.begin(), asked.end(), [&](const Asked& a) {
        return a.url == "http://localhost:" + port + "/local/c.png";
    });
    ASSERT_NE(named, asked.end());
    EXPECT_TRUE(named->publicAddressesOnly);
    for (const char* name : {"/local/style.css", "/local/a.png", "/local/b.png", "/local/c.png"})
        EXPECT_EQ(hitsOf(name), 0) << name;
    EXPECT_EQ(web->pictureBytesHeld(), 0u);

    asked.clear();
    freshNotingView();
    open(address("/local/page.html"));
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(hitsOf("/local/style.css"), 1);
    EXPECT_EQ(hitsOf("/local/a.png"), 1);
    EXPECT_EQ(hitsOf("/local/c.png"), 1);
    EXPECT_TRUE(
        std::none_of(asked.begin(), asked.end(), [](const Asked& a) { return a.publicAddressesOnly; }));
}

// What comes back for a picture reaches the renderer only when it is a picture: a service's
// reply named as a picture by the page is not sent, and is not held.
TEST_F(WebViewFetchTest, ANamedPictureWhoseBytesAreNoPictureIsNotSent) {
    const std::string png = pngOf(ui::Color::rgb(0, 0, 1));
    files["/pictures/page.html"] = {"<p>图</p><img src='notes.json' width=10 height=10><img src='p.png'>",
                                    "text/html"};
    files["/pictures/notes.json"] = {"{\"token\":\"secret\"}", "image/png"};
    files["/pictures/p.png"] = {png, "image/png"};
    open(address("/pictures/page.html"));
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(hitsOf("/pictures/notes.json"), 1);
    EXPECT_EQ(hitsOf("/pictures/p.png"), 1);
    EXPECT_EQ(web->pictureBytesHeld(), png.size());
}

// An address a page writes with character references (a publishing tool writes "&" in its
// pictures' queries as "&#038;") is fetched as the page means it: the renderer reads it decoded,
// and the view finds it written where the renderer says and resolves what it reads.
TEST_F(WebViewFetchTest, AnAddressWrittenWithCharacterReferencesIsFetched) {
    const std::string png = pngOf(ui::Color::rgb(0, 0, 1));
    files["/refs/page.html"] = {"<p>图</p><img src='/refs/a.png?w=8&#038;h=8' width=8 height=8>"
                                "<img src='/refs/b&#x2E;png' width=8 height=8>"
                                "<img src='/refs/c.png?w=8&amp;h=8' width=8 height=8>"
                                "<img src='/refs/d.png?w=8&#38;h=8&#X26;q=&#22269;' width=8 height=8>",
                                "text/html"};
    for (const char* name : {"/refs/a.png", "/refs/b.png", "/refs/c.png", "/refs/d.png"})
        files[name] = {png, "image/png"};
    open(address("/refs/page.html"));
    ASSERT_TRUE(web->shownPage());
    EXPECT_TRUE(wasAsked(address("/refs/a.png?w=8&h=8")));
    EXPECT_TRUE(wasAsked(address("/refs/b.png")));
    EXPECT_TRUE(wasAsked(address("/refs/c.png?w=8&h=8")));
    EXPECT_TRUE(wasAsked(address("/refs/d.png?w=8&h=8&q=%e5%9b%bd")));
    for (const char* name : {"/refs/a.png", "/refs/b.png", "/refs/c.png", "/refs/d.png"})
        EXPECT_EQ(hitsOf(name), 1) << name;
    EXPECT_EQ(web->pictureBytesHeld(), 4 * png.size());
}

// A sheet of the page's own origin is used whatever its type; one of another origin only when
// it is served as a sheet.
TEST_F(WebViewFetchTest, ASheetOfAnotherOriginIsUsedOnlyWhenServedAsASheet) {
    const std::string otherOrigin = "http://localhost:" + std::to_string(server.port());
    const struct {
        const char* name;
        std::string origin;
        const char* type;
        bool used;
    } cases[] = {
        {"its own origin, as text", "", "text/plain", true},
        {"another origin, as a sheet", otherOrigin, "text/css; charset=utf-8", true},
        {"another origin, as text", otherOrigin, "text/plain", false},
        {"another origin, as a page", otherOrigin, "text/html", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files["/sheets/tall.css"] = {"body{margin:0}p{height:900px;margin:0}", c.type};
        files["/sheets/page.html"] = {
            "<link rel='stylesheet' href='" + c.origin + "/sheets/tall.css'><p>高</p>", "text/html"};
        freshNotingView();
        open(address("/sheets/page.html"));
        ASSERT_TRUE(web->shownPage());
        EXPECT_TRUE(wasAsked((c.origin.empty() ? address("") : c.origin) + "/sheets/tall.css"));
        EXPECT_EQ(web->shownPage()->height >= 900, c.used) << web->shownPage()->height;
    }
}

}  // namespace
