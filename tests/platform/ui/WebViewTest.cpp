#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using ui::WebPage;
using ui::WebView;
using ui::WebViewError;

// Records what the web view tells its delegate, one line per call.
class Recorder : public ui::WebViewDelegate {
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

// Pages answered when the test says so, as a network would answer later.
class Pages {
  public:
    WebView::Loader loader() {
        return [this](const std::string& url, std::function<void(WebPage)> done) {
            pending[url] = std::move(done);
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
};

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view = std::make_shared<WebView>();
        view->setDelegate(recorder);
        view->setLoader(pages.loader());
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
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

TEST_F(WebViewTest, ALoadedPictureShowsAsAnImageAndAPageAsItsText) {
    view->setFrame({{0, 0}, {320, 480}});
    EXPECT_FALSE(view->pageView());
    const auto png = ui::Image::fromPixels(2, 2, std::vector<uint32_t>(4, 0xff000000))->pngData();
    ASSERT_TRUE(png);
    view->loadRequest("http://example.com/code.png");
    pages.answer("http://example.com/code.png", WebPage{*png, std::nullopt});
    view->layoutIfNeeded();
    auto image = std::dynamic_pointer_cast<ui::ImageView>(view->pageView());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->image());
    EXPECT_EQ(image->frame().size.width, 320);

    view->loadRequest("http://example.com/help.html");
    pages.answer("http://example.com/help.html", WebPage{"<p>帮助</p>", std::nullopt});
    view->layoutIfNeeded();
    auto text = std::dynamic_pointer_cast<ui::Label>(view->pageView());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "帮助");
    EXPECT_EQ(view->subviews().size(), 1u);  // the picture went
}

TEST_F(WebViewTest, ALoadStartsAsksItsLoaderAndFinishesWithThePage) {
    view->loadRequest("https://example.com/a");
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->currentURL(), "https://example.com/a");
    pages.answer("https://example.com/a", WebPage{"<title>A</title>", std::nullopt});
    EXPECT_FALSE(view->isLoading());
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
    pages.answer("https://example.com/old", WebPage{"<title>old</title>", std::nullopt});
    pages.answer("https://example.com/new", WebPage{"<title>new</title>", std::nullopt});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should https://example.com/old", "start",
                                                         "should https://example.com/new", "fail -999",
                                                         "start", "finish new"}));
}

TEST_F(WebViewTest, AnAnswerForAViewThatIsGoneIsDropped) {
    view->loadRequest("https://example.com/late");
    view.reset();
    pages.answer("https://example.com/late", WebPage{"<title>late</title>", std::nullopt});
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"should https://example.com/late", "start"}));
}

}  // namespace
