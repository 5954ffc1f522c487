#include "platform/base/Queue.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/WebView.h"
#include "platform/ui/page-engine/HtmlDocument.h"
#include "platform/ui/page-engine/PageBuilder.h"

#include <gtest/gtest.h>

#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/ui/HostileJpeg.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/BlackPng.h"
#include "tests/support/GreyJpeg.h"
#include "tests/support/TestEnvironment.h"

#include <map>
#include <string>
#include <vector>

namespace {

using kqx::testing::waitFor;
using ui::WebPage;
using ui::WebView;
using ui::WebViewError;

// Records what the web view tells its delegate, one line per call.
class WebViewRecorder : public ui::WebViewDelegate {
  public:
    bool shouldStartLoadWithRequest(WebView&, const std::string& url) override {
        calls.push_back("should " + url);
        return url.find("blocked") == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(WebView& view) override {
        calls.push_back("finish " + view.stringByEvaluatingJavaScriptFromString("document.title"));
    }
    void didFailLoadWithError(WebView&, const WebViewError& error) override {
        calls.push_back("fail " + std::to_string(error.code));
    }
    std::vector<std::string> calls;
};

// Pages answered when the test says so, as a network would answer later. A cancelled download
// is noted and may still be answered, as an answer already on its way is.
class Pages {
  public:
    WebView::Loader loader() {
        return [this](const std::string& url, const WebView::LoadOptions& options,
                      std::function<void(WebPage)> done) -> WebView::Cancel {
            cuts[url] = options.cutAt.value_or(0);
            pending[url] = std::move(done);
            return [this, url] { cancelled.push_back(url); };
        };
    }
    void answer(const std::string& url, WebPage page) {
        auto it = pending.find(url);
        ASSERT_NE(it, pending.end()) << url;
        auto done = std::move(it->second);
        pending.erase(it);
        done(std::move(page));
    }
    std::map<std::string, std::function<void(WebPage)>> pending;
    // The most bytes each address was asked for with (0: the loader's own limit).
    // Where each download's body is cut (0: not cut).
    std::map<std::string, size_t> cuts;
    std::vector<std::string> cancelled;
};

// The height of body laid out at width with style inline, in-process as the renderer lays it out:
// what a page with that style sheet must come to.
double heightWith(const std::string& style, const std::string& body, double width, double height) {
    return kqx::testing::PageInProcess("<style>" + style + "</style>" + body, "http://example.com/",
                                       {width, height})
        .list()
        ->height;
}

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view = std::make_shared<WebView>();
        view->setDelegate(recorder);
        view->setLoader(pages.loader());
    }
    std::shared_ptr<WebViewRecorder> recorder = std::make_shared<WebViewRecorder>();
    Pages pages;
    std::shared_ptr<WebView> view;
};

TEST_F(WebViewTest, ReadsTheTitleOfAPage) {
    struct Case {
        const char* html;
        const char* title;
    } cases[] = {
        {"<html><head><title>About us</title></head></html>", "About us"},
        {"<TITLE lang=\"zh\">\n  关于 \t 我们 \n</TITLE>", "关于 我们"},
        {"<title>Tom &amp; Jerry &lt;3</title>", "Tom & Jerry <3"},
        {"<title>Bob&#8217;s &#x4E2D;&#X56FD; &nbsp;shop&#39;s &#0; &#x110000; &#0000000038;</title>",
         "Bob’s 中国 shop's &#0; &#x110000; &#0000000038;"},
        {"<titles>no</titles><title>yes</title>", "yes"},
        {"<title>unfinished", "unfinished"},
        {"<title", ""},
        {"no title here", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebView::titleOfPage(c.html), c.title) << c.html;
}

TEST_F(WebViewTest, ReadsTheTextOfAPage) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<html><head><title>Help</title><style>p{}</style></head><body><h1>使用帮助</h1>"
         "<p>第一步 &amp; 第二步</p><ul><li>one</li><li>two</li></ul></body></html>",
         "使用帮助\n第一步 & 第二步\none\ntwo"},
        {"<p>a <b>bold</b>\n  word</p><script>var x = '<p>no</p>';</script><p>after</p>",
         "a bold word\nafter"},
        {"line<br>break<br/>here", "line\nbreak\nhere"},
        {"<p>cut <b", "cut"},
        {"<script>never closed", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebView::textOfPage(c.html), c.text) << c.html;
}

// A picture opened as the page is decoded and painted in the renderer, fitted into the view.
TEST_F(WebViewTest, ALoadedPictureShowsPaintedFittedAndAPageAsItsText) {
    view->setFrame({{0, 0}, {320, 480}});
    EXPECT_FALSE(view->pageView());
    const auto png = ui::Image::fromPixels(2, 2, std::vector<uint32_t>(4, 0xff000000))->pngData();
    ASSERT_TRUE(png);
    view->loadRequest("http://example.com/code.png");
    pages.answer("http://example.com/code.png", WebPage{*png, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    view->layoutIfNeeded();
    ASSERT_TRUE(view->shownPage());
    EXPECT_EQ(view->pageView()->frame().size.width, 320);
    EXPECT_EQ(view->pageText(), "");
    ASSERT_TRUE(waitFor([&] { return view->isPainted(); }));
    const auto frame = ui::renderToImage(*view, 1);
    ASSERT_TRUE(frame);
    // Fitted: black from side to side across the middle, the page's white above it.
    EXPECT_LT(frame->pixelColor(10, 240).red, 0.1);
    EXPECT_LT(frame->pixelColor(310, 240).red, 0.1);
    EXPECT_GT(frame->pixelColor(160, 20).red, 0.9);

    view->loadRequest("http://example.com/help.html");
    pages.answer("http://example.com/help.html", WebPage{"<p>帮助</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    view->layoutIfNeeded();
    ASSERT_TRUE(view->shownPage());
    EXPECT_EQ(view->pageText(), "帮助");
    EXPECT_EQ(view->pageView()->frame().size.width, 320);
    EXPECT_EQ(view->scrollView()->subviews().size(), 1u);  // the picture went
}

// A first load has nothing to show until its page is laid out: it is not painted meanwhile, and
// is once what shows is.
TEST_F(WebViewTest, AFirstLoadIsNotPaintedUntilItsPageShows) {
    view->setFrame({{0, 0}, {320, 480}});
    EXPECT_TRUE(view->isPainted()) << "nothing to show, and nothing coming";
    view->loadRequest("http://example.com/first.html");
    EXPECT_FALSE(view->isPainted());
    pages.answer("http://example.com/first.html", WebPage{"<p>第一页</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading() && view->shownPage(); }));
    view->layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] { return view->isPainted() && !view->isRendering(); }));
    EXPECT_GT(view->tileCount(), 0u);
}

TEST_F(WebViewTest, LinkedStyleSheetsArriveBeforeTheLoadFinishes) {
    view->setFrame({{0, 0}, {320, 480}});
    view->loadRequest("http://example.com/a/page.html");
    pages.answer("http://example.com/a/page.html",
                 WebPage{"<title>T</title><link rel='stylesheet' href='one.css'>"
                         "<link rel='stylesheet' href='/two.css'><link rel='stylesheet' href='file:///x.css'>"
                         "<h1>标题</h1><p>正文</p>",
                         std::nullopt});
    // Only the web addresses are fetched, through the page's loader; the load waits for both.
    ASSERT_TRUE(waitFor([&] { return pages.pending.size() == 2; }));
    EXPECT_TRUE(view->isLoading());
    pages.answer("http://example.com/a/one.css", WebPage{"h1 { font-size: 40px }", std::nullopt});
    EXPECT_TRUE(view->isLoading());
    pages.answer("http://example.com/two.css",
                 WebPage{{}, WebViewError{WebViewError::kCannotConnect, "down"}});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(recorder->calls.back(), "finish T");
    ASSERT_TRUE(view->shownPage());
    EXPECT_EQ(view->shownPage()->height, heightWith("h1 { font-size: 40px }", "<h1>标题</h1><p>正文</p>",
                                                    view->bounds().size.width, view->bounds().size.height));
}

TEST_F(WebViewTest, AStyleSheetsImportsArriveInTheNextRound) {
    view->setFrame({{0, 0}, {320, 480}});
    view->loadRequest("http://example.com/page.html");
    pages.answer("http://example.com/page.html",
                 WebPage{"<link rel='stylesheet' href='css/a.css'><h1>标题</h1>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return pages.pending.count("http://example.com/css/a.css"); }));
    pages.answer("http://example.com/css/a.css",
                 WebPage{"@import 'b.css'; @import url(\"c.css\"); h1 { color: red }", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return pages.pending.size() == 2; }));
    EXPECT_TRUE(view->isLoading());
    pages.answer("http://example.com/css/b.css", WebPage{"h1 { font-size: 30px }", std::nullopt});
    pages.answer("http://example.com/css/c.css", WebPage{"p { margin: 0 }", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    ASSERT_TRUE(view->shownPage());
    EXPECT_EQ(
        view->shownPage()->height,
        heightWith("h1 { color: red } h1 { font-size: 30px } p { margin: 0 }", "<h1>标题</h1>", 320, 480));
}

TEST_F(WebViewTest, AStyleSheetOfAnEarlierLoadIsIgnored) {
    view->loadRequest("http://example.com/first.html");
    pages.answer("http://example.com/first.html",
                 WebPage{"<link rel='stylesheet' href='s.css'><p>一</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return pages.pending.count("http://example.com/s.css"); }));
    view->loadRequest("http://example.com/second.html");
    EXPECT_EQ(pages.cancelled, std::vector<std::string>{"http://example.com/s.css"});
    pages.answer("http://example.com/second.html", WebPage{"<p>二</p>", std::nullopt});
    pages.answer("http://example.com/s.css", WebPage{"p { color: red }", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(view->pageText(), "二");
    EXPECT_EQ(recorder->calls.back(), "finish ");
}

TEST_F(WebViewTest, ALoadStartsAsksItsLoaderAndFinishesWithThePage) {
    view->loadRequest("https://example.com/a");
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->currentURL(), "https://example.com/a");
    pages.answer("https://example.com/a", WebPage{"<title>A</title>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"should https://example.com/a", "start", "finish A"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "A");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("window.location.href"), "");
}

TEST_F(WebViewTest, AFailedPageReportsItsError) {
    view->loadRequest("http://example.com/down");
    pages.answer("http://example.com/down",
                 WebPage{{}, WebViewError{WebViewError::kCannotConnect, "refused"}});
    EXPECT_EQ(recorder->calls.back(), "fail -1004");
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, OnlyWebAddressesReachTheLoader) {
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "tel:10086", "", "ftp://example.com"}) {
        recorder->calls.clear();
        view->loadRequest(url);
        EXPECT_EQ(recorder->calls, (std::vector<std::string>{std::string("should ") + url, "fail -1002"}))
            << url;
        EXPECT_FALSE(view->isLoading());
    }
    EXPECT_TRUE(pages.pending.empty());
}

TEST_F(WebViewTest, TheDelegateMayRefuseALoad) {
    view->loadRequest("https://example.com/blocked");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"should https://example.com/blocked"});
    EXPECT_EQ(view->currentURL(), "");
    EXPECT_TRUE(pages.pending.empty());
}

TEST_F(WebViewTest, ANewerLoadCancelsTheRunningOne) {
    view->loadRequest("https://example.com/old");
    view->loadRequest("https://example.com/new");
    EXPECT_EQ(pages.cancelled, std::vector<std::string>{"https://example.com/old"});
    pages.answer("https://example.com/old", WebPage{"<title>old</title>", std::nullopt});
    pages.answer("https://example.com/new", WebPage{"<title>new</title>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should https://example.com/old", "start",
                                                         "should https://example.com/new", "fail -999",
                                                         "start", "finish new"}));
}

TEST_F(WebViewTest, ALoadStoppedWhileItsPageIsLaidOutLeavesNoJobOut) {
    view->loadRequest("https://example.com/a");
    pages.answer("https://example.com/a", WebPage{"<title>A</title><p>正文</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return view->isRendering(); }));
    view->stopLoading();
    EXPECT_EQ(recorder->calls.back(), "fail -999");
    ASSERT_TRUE(waitFor([&] { return !view->isRendering(); }));
    EXPECT_FALSE(view->shownPage());
    view->loadRequest("https://example.com/b");
    pages.answer("https://example.com/b", WebPage{"<title>B</title><p>正文</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    EXPECT_EQ(recorder->calls.back(), "finish B");
    EXPECT_TRUE(view->shownPage());
}

// Fault pinned: a page larger than the renderer takes was copied into a job on the main thread
// and sent, for the renderer to refuse. Its text, read off the main thread, shows at once, and
// no job goes out.
TEST_F(WebViewTest, APageLargerThanTheRendererTakesShowsAsItsTextWithoutAJob) {
    std::string body = "<title>长页</title>";
    while (body.size() <= ui::HtmlDocument::kMaxBytes) body += "<p>一段文字</p>";
    view->loadRequest("http://example.com/long.html");
    // Counts the turns of the main thread's loop that find a job out.
    auto turns = std::make_shared<size_t>(0);
    std::weak_ptr<WebView> weak = view;
    std::function<void()> count = [&count, turns, weak] {
        auto web = weak.lock();
        if (!web || !web->isLoading()) return;
        if (web->isRendering()) ++*turns;
        base::mainQueue().async(count);
    };
    base::mainQueue().async(count);
    pages.answer("http://example.com/long.html", WebPage{body, std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    waitFor([] { return false; }, 0);  // the counting task's last turn
    EXPECT_EQ(recorder->calls.back(), "finish 长页");
    EXPECT_EQ(*turns, 0u);
    EXPECT_FALSE(view->isRendering());
    EXPECT_FALSE(view->shownPage());
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::Label>(view->pageView()));
    const std::string start = "长页\n一段文字\n一段文字\n";
    EXPECT_EQ(view->pageText().substr(0, start.size()), start);
}

// Fault pinned: a picture the decoders refuse, opened as a link, went to the renderer as a page
// and showed as a line of its bytes. It fails the load as a page that cannot be shown, and the
// page shown before stays.
TEST_F(WebViewTest, APictureTheDecodersRefuseFailsItsLoad) {
    const std::string png = kqx::testing::blackPng(800, 800);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a JPEG of more scans than the limit",
         kqx::testing::progressiveJpeg(64, 48, 1, ui::Image::kMaxJpegScans + 1)},
        {"a JPEG keeping more coefficients than the limit",
         kqx::testing::withClaimedSize(kqx::testing::progressiveJpeg(64, 48, 3, 4), 6000, 5000)},
        {"a JPEG claiming 20000 x 20000",
         kqx::testing::withClaimedSize(kqx::testing::greyJpeg(64, 48), 20000, 20000)},
        {"a PNG cut short of what its header claims", png.substr(0, png.size() / 2)},
        {"a GIF", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13)},
    };
    view->loadRequest("http://example.com/before.html");
    pages.answer("http://example.com/before.html", WebPage{"<p>之前</p>", std::nullopt});
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 12u);
        recorder->calls.clear();
        view->loadRequest("http://example.com/picture");
        pages.answer("http://example.com/picture", WebPage{c.bytes, std::nullopt});
        ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
        EXPECT_EQ(recorder->calls,
                  (std::vector<std::string>{"should http://example.com/picture", "start", "fail -1016"}));
        EXPECT_EQ(view->pageText(), "之前");
    }
}

// A page's pictures are asked for within a picture's bound and what the page's share leaves:
// once bytes are held, the next downloads end sooner, and once the share is spent no more are
// asked for. A transfer is cut one byte past its bound, so a picture that reaches the cut is
// known to be longer and is not held.
TEST_F(WebViewTest, APicturesDownloadEndsAtWhatThePagesShareLeaves) {
    view->setFrame({{0, 0}, {320, 480}});
    std::string page = "<p>图</p>";
    const auto picture = [](int i) { return "http://example.com/" + std::to_string(i) + ".png"; };
    for (size_t i = 0; i < WebView::kMaxDownloads + 3; ++i) page += "<img src='" + picture(int(i)) + "'>";
    view->loadRequest("http://example.com/page.html");
    pages.answer("http://example.com/page.html", WebPage{page, std::nullopt});
    ASSERT_TRUE(
        waitFor([&] { return !view->isLoading() && pages.pending.size() == WebView::kMaxDownloads; }));
    for (size_t i = 0; i < WebView::kMaxDownloads; ++i)
        EXPECT_EQ(pages.cuts[picture(int(i))], net::kMaxImageBodyBytes + 1);
    // Past what the loader takes of an answer, within a picture's bound: held for the renderer.
    const size_t held = WebView::kMaxPictureBytesInAll - 1024;
    // Bytes that begin as a picture does: the only ones the renderer is sent.
    const auto pictureOf = [](size_t bytes) {
        std::string png = "\x89PNG\r\n\x1a\n";
        png.resize(bytes, 'x');
        return png;
    };
    pages.answer(picture(0), WebPage{pictureOf(held), std::nullopt});
    EXPECT_EQ(view->pictureBytesHeld(), held);
    ASSERT_EQ(pages.cuts.count(picture(int(WebView::kMaxDownloads))), 1u);
    EXPECT_EQ(pages.cuts[picture(int(WebView::kMaxDownloads))], 1025u);
    // Cut at its bound: longer than the share leaves, so nothing of it is held.
    pages.answer(picture(int(WebView::kMaxDownloads)), WebPage{pictureOf(1025), std::nullopt});
    EXPECT_EQ(view->pictureBytesHeld(), held);
    EXPECT_EQ(pages.cuts[picture(int(WebView::kMaxDownloads) + 1)], 1025u);
    // A picture past the share: nothing of it is held, and nothing more is asked for.
    pages.answer(picture(1), WebPage{pictureOf(2048), std::nullopt});
    EXPECT_EQ(view->pictureBytesHeld(), held);
    EXPECT_EQ(view->downloadsInFlight(), 0u);
    EXPECT_EQ(pages.cuts.count(picture(int(WebView::kMaxDownloads) + 2)), 0u);
    ASSERT_TRUE(waitFor([&] { return !view->isRendering(); }));
}

// A delegate that, at one of its calls, releases the view (it holds the only reference) or
// begins another load there.
class MeddlingDelegate : public ui::WebViewDelegate {
  public:
    enum class Act { kRelease, kLoadElsewhere };
    MeddlingDelegate(std::string at, Act act) : at_(std::move(at)), act_(act) {}
    void webViewDidStartLoad(WebView& web) override { heard("start", web); }
    void webViewDidFinishLoad(WebView& web) override { heard("finish", web); }
    void didFailLoadWithError(WebView& web, const WebViewError& error) override {
        heard("fail " + std::to_string(error.code), web);
    }
    std::shared_ptr<WebView> view;
    std::vector<std::string> calls;

  private:
    void heard(const std::string& call, WebView& web) {
        calls.push_back(call);
        if (call != at_ || acted_) return;
        acted_ = true;
        if (act_ == Act::kRelease) {
            view.reset();
        } else {
            web.loadRequest("http://example.com/elsewhere.html");
        }
    }
    std::string at_;
    Act act_;
    bool acted_ = false;
};

// Fault pinned: the view told its delegate a load had finished and then went on with the page
// (fetching its pictures, sending the next layout), and went on after telling it a load had
// started or been cancelled: a delegate that released the view there left it working on freed
// memory, and one that began another load there had the old page's pictures fetched for the
// new load. The delegate hears last, or the view checks that it still lives and the load is
// still its own.
TEST(WebViewDelegateTest, ADelegateMayReleaseTheViewOrLoadElsewhereAtAnyCall) {
    nettest::Gate held;
    nettest::LoopbackServer pictures;
    pictures.serve("/held.png", "", 200, &held);
    pictures.start();
    nettest::Gate::OpenOnExit openHeld{held};
    const std::string page =
        "<p>正文</p><img src='" + pictures.url("/held.png") + "' width='10' height='10'>";
    using Act = MeddlingDelegate::Act;
    const struct {
        const char* at;
        Act act;
        std::vector<std::string> calls;
        std::vector<std::string> asked;  // of the loader, and not answered
    } cases[] = {
        {"finish", Act::kRelease, {"start", "finish"}, {}},
        {"finish", Act::kLoadElsewhere, {"start", "finish", "start"}, {"http://example.com/elsewhere.html"}},
        {"start", Act::kRelease, {"start"}, {}},
        {"start",
         Act::kLoadElsewhere,
         {"start", "fail -999", "start"},
         {"http://example.com/elsewhere.html"}},
        {"fail -999", Act::kRelease, {"start", "fail -999"}, {"http://example.com/page.html"}},
        {"fail -999",
         Act::kLoadElsewhere,
         {"start", "fail -999", "start"},
         {"http://example.com/elsewhere.html", "http://example.com/page.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.at) + (c.act == Act::kRelease ? ", releasing" : ", loading elsewhere"));
        Pages pages;
        auto delegate = std::make_shared<MeddlingDelegate>(c.at, c.act);
        delegate->view = std::make_shared<WebView>(ui::Rect::make(0, 0, 320, 480));
        std::weak_ptr<WebView> alive = delegate->view;
        WebView* const view = delegate->view.get();
        view->setDelegate(delegate);
        view->setLoader(pages.loader());
        view->loadRequest("http://example.com/page.html");
        if (std::string(c.at) == "fail -999") {
            // A newer load cancels this one.
            view->loadRequest("http://example.com/newer.html");
        } else if (std::string(c.at) == "finish") {
            pages.answer("http://example.com/page.html", WebPage{page, std::nullopt});
            ASSERT_TRUE(waitFor([&] { return delegate->calls.size() >= 2; }));
        }
        EXPECT_EQ(delegate->calls, c.calls);
        EXPECT_EQ(alive.expired(), c.act == Act::kRelease);
        std::vector<std::string> asked;
        for (const auto& [url, done] : pages.pending) asked.push_back(url);
        EXPECT_EQ(asked, c.asked);
        // Nothing is fetched for the old page.
        EXPECT_EQ(ui::ImageLoader::shared().runningLoads(), 0u);
        if (auto living = alive.lock()) {
            EXPECT_EQ(living->currentURL(), "http://example.com/elsewhere.html");
            EXPECT_EQ(living->downloadsInFlight(), 0u);
        }
    }
}

TEST_F(WebViewTest, AnAnswerForAViewThatIsGoneIsDropped) {
    view->loadRequest("https://example.com/late");
    view.reset();
    pages.answer("https://example.com/late", WebPage{"<title>late</title>", std::nullopt});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should https://example.com/late", "start"}));
}

}  // namespace

namespace {

using ui::ScriptArgument;

TEST(WebViewScriptCall, ParsesCallsOfNumbersAndStringLiterals) {
    struct Case {
        const char* script;
        const char* name;
        std::vector<ScriptArgument> arguments;
    } cases[] = {
        {"f()", "f", {}},
        {"VXJSBridge_getJsonStringForObjectWithId(7)", "VXJSBridge_getJsonStringForObjectWithId", {7.0}},
        {" g ( -1.5 , 'a' ,\"b\" ) ; ", "g", {-1.5, std::string("a"), std::string("b")}},
        {R"(h(1,0,'{"k":"it\'s"}'))", "h", {1.0, 0.0, std::string(R"({"k":"it's"})")}},
        {R"(h('\\ \n \r \t \u4e2d \x41 \u2028 \ud83d\ude00 \"'))",
         "h",
         {std::string("\\ \n \r \t 中 A \xE2\x80\xA8 \xF0\x9F\x98\x80 \"")}},
        {"h('')", "h", {std::string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto call = WebView::parseScriptCall(c.script);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->name, c.name);
        EXPECT_EQ(call->arguments, c.arguments);
    }
}

TEST(WebViewScriptCall, RefusesWhatIsNotOneCall) {
    for (const char* script : {"", "f", "f(", "f(1", "f(1,)", "f(x)", "f('open)", "f(1) g()", "1f()",
                               "f('a\nb')", "f('\\u12')", "f(1;2)", "alert(1);alert(2)", "f(-)"}) {
        EXPECT_FALSE(WebView::parseScriptCall(script)) << script;
    }
}

TEST(WebViewScriptCall, AStringLiteralRoundTripsAnyText) {
    const std::string texts[] = {
        "",
        "plain",
        R"({"status":"success","data":{"token":"a'b\\c"}})",
        "line\nbreak\rand\r\ncrlf",
        "separators \xE2\x80\xA8 and \xE2\x80\xA9",
        "quotes ' \" and ');alert(1);('",
        std::string("control \x01\x1f\x7f and nul \0 inside", 29),
        "中文 and emoji \xF0\x9F\x98\x80",
    };
    for (const auto& text : texts) {
        const std::string literal = WebView::javaScriptStringLiteral(text);
        SCOPED_TRACE(literal);
        // Nothing in the literal may end it or the script's line early.
        EXPECT_EQ(literal.find_first_of("\n\r"), std::string::npos);
        EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);
        auto call = WebView::parseScriptCall("f(" + literal + ")");
        ASSERT_TRUE(call);
        ASSERT_EQ(call->arguments.size(), 1u);
        EXPECT_EQ(std::get<std::string>(call->arguments[0]), text);
    }
}

TEST_F(WebViewTest, PageFunctionsAnswerEvaluatedCallsAndPageNavigationsAskTheDelegate) {
    std::vector<ScriptArgument> heard;
    view->definePageFunction("echo", [&](const std::vector<ScriptArgument>& arguments) {
        heard = arguments;
        return std::string("answered");
    });
    EXPECT_TRUE(view->hasPageFunction("echo"));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("echo(3,'x')"), "answered");
    EXPECT_EQ(heard, (std::vector<ScriptArgument>{3.0, std::string("x")}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("missing(1)"), "");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("echo(3"), "");
    view->definePageFunction("echo", nullptr);
    EXPECT_FALSE(view->hasPageFunction("echo"));

    view->navigateFromPage("http://example.com/blocked");
    view->navigateFromPage("http://example.com/next");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should http://example.com/blocked",
                                                         "should http://example.com/next", "start"}));
    EXPECT_EQ(view->currentURL(), "http://example.com/next");
}

}  // namespace
