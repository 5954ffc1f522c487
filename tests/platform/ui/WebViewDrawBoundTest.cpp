// Pages whose drawing could hold the app's main thread, opened in the web view through the page
// renderer: each draw of the view, at the top of the page and far down it, stays within the
// draw budget, counted; a page past it shows as text. A renderer taken over by a page may answer
// as it likes: what it sends past the budget is refused, and no size it sends keeps the rest of
// the frame from being drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageDrawCost.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::repeatedText;
using kqx::testing::waitFor;
using ui::WebView;

std::string demoFile(const std::string& path) {
    std::ifstream in(kqx::testing::demoDataFolder() + "/web/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string tilePng() {
    static const std::string png = *ui::Image::withColor(ui::Color::rgb(0.1, 0.3, 0.9), {6, 6})->pngData();
    return png;
}

// The web view at the phone's size in a key window, its pages from a loopback server by path.
class WebViewDrawBoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.handlePage("/", [this](const std::string& path) -> sandbox::RawAnswer {
            auto found = files.find(path);
            if (found == files.end()) return {404, "not found", "text/plain", {}};
            const auto endsWith = [&](const char* end) {
                return path.size() > 4 && path.compare(path.size() - 4, 4, end) == 0;
            };
            return {200, found->second,
                    endsWith(".css")   ? "text/css"
                    : endsWith(".png") ? "image/png"
                                       : "text/html; charset=utf-8",
                    {}};
        });
        ASSERT_GT(server.start(), 0);
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    // Loads path until the load, its pictures and the layouts they ask for are done.
    void open(const std::string& path) {
        web->loadRequest(address(path));
        ASSERT_TRUE(waitFor([&] {
            return !web->isLoading() && !web->isRendering() && ui::ImageLoader::shared().runningLoads() == 0;
        }));
        web->layoutIfNeeded();
    }
    bool shownAsText() const { return std::dynamic_pointer_cast<ui::Label>(web->pageView()) != nullptr; }
    // The window drawn at scale 2 with the page scrolled to top: what the page's draw did.
    ui::PageDrawWork drawnAt(double top) {
        web->scrollView()->setContentOffset({0, top});
        ui::renderToImage(*window, 2);
        return web->lastPageDraw();
    }

    std::map<std::string, std::string> files;
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    std::shared_ptr<WebView> web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
};

// The pages measured when drawing was unbounded, and pages of every other kind of item the
// renderer answers with, each reaching far beyond a screen or piling up on one.
TEST_F(WebViewDrawBoundTest, EachDrawOfAPageStaysWithinTheBudgetOrThePageShowsAsText) {
    std::string absoluteDashed, roundedDotted, stackedTiles, clipped;
    for (int i = 0; i < 300; ++i)
        absoluteDashed += "<div style='position:absolute;left:" + std::to_string(i % 150) +
                          "px;top:" + std::to_string(i * 3) +
                          "px;width:200px;height:3000000px;border:2px dashed #444'></div>";
    for (int i = 0; i < 50; ++i)
        roundedDotted += "<div style='position:absolute;left:-" + std::to_string(i * 997) + "px;top:-" +
                         std::to_string(i * 1009) +
                         "px;width:4000000px;height:4000000px;border:3px dotted #333;border-radius:50%'></div>";
    for (int i = 0; i < 1000; ++i)
        stackedTiles += "<div style='position:absolute;top:0;left:0;width:375px;height:667px;"
                        "background:url(tile.png) repeat;background-size:1px 1px'></div>";
    for (int i = 0; i < 300; ++i)
        clipped += "<div style='overflow:hidden;height:2px'><p style='height:4000000px;background:#eee;"
                   "border:1px solid #999;margin:0'>裁</p></div>";
    enum class Shows { kPage, kText };
    struct Case {
        const char* name;
        std::string page;
        Shows shows;
    } cases[] = {
        // Those that took seconds a draw when drawing was unbounded.
        {"240 nested boxes 4,000,000 pixels tall with dotted borders",
         "<style>div{border:1px dotted #777;height:4000000px}</style>" + repeatedText("<div>", 240) + "深", Shows::kText},
        {"300 boxes placed one over another, 3,000,000 pixels tall, with dashed borders",
         absoluteDashed + "<p>虚线</p>", Shows::kText},
        {"40,000 one-pixel words on one screen",
         "<p style='font-size:1px;line-height:1px;margin:0'>" + repeatedText("w ", 40'000) + "</p>", Shows::kText},
        {"50 dotted rounded borders round huge boxes", roundedDotted + "<p>圆角</p>", Shows::kPage},
        {"1,000 boxes stacked with a tile of a point", stackedTiles + "<p>平铺</p>", Shows::kText},
        {"generated text stacked at the top",
         "<style>p{position:absolute;top:0;left:0;margin:0}p::before{content:\"" + repeatedText("w ", 1000) +
             "\"}</style>" + repeatedText("<p></p>", 400) + "<div>生成</div>",
         Shows::kText},
        // Every other kind of item.
        {"a translucent background rounded by half the page",
         "<div style='height:4000000px;border-radius:187px/2000000px;background:rgba(200,0,0,.5)'>半透明</div>",
         Shows::kPage},
        {"a picture repeated down the page",
         "<div style='height:4000000px;background:url(tile.png) repeat-y;background-size:20px 7px'>竖排</div>",
         Shows::kPage},
        {"a picture of the page's size", "<img src='tile.png' width='4000000' height='4000000'>", Shows::kPage},
        {"markers of every kind down a long list",
         "<ul style='list-style:circle'>" + repeatedText("<li>圈</li>", 400) + "</ul><ul style='list-style:square'>" +
             repeatedText("<li>方</li>", 400) + "</ul><ul>" + repeatedText("<li>点</li>", 400) +
             "</ul><ul style='list-style-image:url(tile.png)'>" + repeatedText("<li>图</li>", 400) + "</ul>",
         Shows::kPage},
        {"overflow clips round boxes 4,000,000 pixels tall", clipped, Shows::kPage},
        {"decorated text of the largest size",
         "<p style='font-size:400px;text-decoration:underline overline line-through'>" + repeatedText("线", 30) +
             "</p>",
         Shows::kPage},
        {"sides of every style round a tall box, rounded unevenly",
         "<div style='height:4000000px;border-top:9px dotted red;border-right:4px dashed blue;"
         "border-bottom:2px solid green;border-left:6px dotted;border-radius:100px 2000000px'>边</div>",
         Shows::kPage},
        // The demo's own pages.
        {"the help page", demoFile("Help/account.html"), Shows::kPage},
        {"the agreement", demoFile("Pages/services.html"), Shows::kPage},
    };
    files["/Help/tile.png"] = tilePng();
    files["/Pages/kqx.css"] = demoFile("Pages/kqx.css");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files["/Help/page.html"] = c.page;
        open("/Help/page.html");
        if (c.shows == Shows::kText) {
            // Refused by the renderer, or by a later layout once its pictures came.
            EXPECT_TRUE(waitFor([&] { return shownAsText(); }));
            EXPECT_FALSE(web->shownPage());
            continue;
        }
        ASSERT_TRUE(web->shownPage());
        const double bottom = web->scrollView()->maxContentOffset().y;
        for (const double top : {0.0, bottom / 2, bottom}) {
            SCOPED_TRACE(top);
            const ui::PageDrawWork work = drawnAt(top);
            EXPECT_GE(work.items, 1);
            EXPECT_LE(work.cost(), ui::pagedraw::kBudget);
            EXPECT_LE(work.cost(), ui::pagedraw::worstScreen(*web->shownPage()).cost);
        }
    }
}

// What a renderer taken over by a page could answer: within the reader's other bounds, but a
// screen of it would cost the main thread seconds to draw. It is refused when it is read, off
// the main thread, and the page shows as its text.
TEST_F(WebViewDrawBoundTest, AnAnswerPastTheBudgetFromATakenOverRendererShowsThePageAsText) {
    const auto answerOf = [](const ui::PageDisplayList& page) {
        return ui::encodePageAnswer({ui::PageAnswer::Kind::kPage, 1, {}, std::make_shared<ui::PageDisplayList>(page)});
    };
    ui::PageDisplayList clippedItems;
    clippedItems.width = 375;
    clippedItems.height = 667;
    clippedItems.clips = {ui::Rect::make(0, 0, 375, 667)};
    ui::PageBackground bg;
    bg.clip = ui::Rect::make(0, 0, 375, 667);
    bg.color = {0, 0, 0, 100};
    clippedItems.backgrounds = {bg};
    clippedItems.items.assign(800'000, {ui::PageItem::Kind::kBackground, 0, 0});
    ui::PageDisplayList longRuns = clippedItems;
    longRuns.items.clear();
    ui::PageTextRun run;
    run.text = repeatedText("长", 1024 / 3);
    run.size = 30;
    run.box = ui::Rect::make(0, 10, 375, 40);
    run.baseline = 40;
    longRuns.runs = {run};
    longRuns.items.assign(25'000, {ui::PageItem::Kind::kText, 0, -1});
    struct Case {
        const char* name;
        std::string answer;
    } cases[] = {
        {"800,000 clipped items", answerOf(clippedItems)},
        {"25,000 long runs", answerOf(longRuns)},
    };
    files["/text.html"] = "<p>正文</p>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answerFile = kqx::testing::sandboxHome() + "/answer.bin";
        std::ofstream(answerFile, std::ios::binary) << c.answer;
        kqx::testing::RendererProgram program(kqx::testing::rendererScript(
            "taken-over.sh", std::string(kqx::testing::MisbehavingRenderers::kReady) + "cat '" + answerFile +
                                 "' >&3\nexec cat <&3 >/dev/null\n"));
        web->removeFromSuperview();
        web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
        open("/text.html");
        EXPECT_TRUE(shownAsText());
        EXPECT_EQ(web->pageText(), "正文");
    }
}

// More large pictures shown small than one draw may reduce: the frames the main loop asks for
// after the first, as the window draws them, show the rest, with no scroll and nothing arriving.
TEST_F(WebViewDrawBoundTest, PicturesLeftByADrawShowAtTheFramesThatFollow) {
    constexpr int kPictures = 8;
    std::string html = "<body style='margin:0'>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/" + std::to_string(i) + ".png";
        files[path] = *ui::Image::withColor(ui::Color::rgb(0.2, 0.1 * i, 0.8), {1000, 1000})->pngData();
        html += "<img src='" + path + "' width=40 height=40>";
    }
    files["/pictures.html"] = html;
    open("/pictures.html");
    ASSERT_TRUE(web->shownPage());
    base::RunLoop& loop = base::RunLoop::main();
    ui::FramePacing pacing(loop);
    std::vector<ui::PageDrawWork> frames;
    // The window's turns, as the desktop shell takes them, until it would wait for input.
    for (int turn = 0; turn < 200; ++turn) {
        if (pacing.turn(false)) {
            ui::renderToImage(*window, 2);
            frames.push_back(web->lastPageDraw());
        }
        const double wait = pacing.secondsToWait();
        if (wait < 0) break;
        base::Clock::advance(wait);
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_GT(frames.front().picturesLeft, 0) << "one draw cannot reduce them all";
    EXPECT_EQ(frames.back().pictures, kPictures);
    EXPECT_EQ(frames.back().picturesLeft, 0);
    for (const auto& frame : frames) EXPECT_LE(frame.pictureLevels, ui::pagedraw::kMostPictureLevelPixels);
}

// A renderer that answers a picture's tile of 1e-310 points (which passes every bound of the
// reader): the picture arrives and is drawn as nothing, and the rest of the page and of the
// frame (a window drawn after the page's) are drawn.
TEST_F(WebViewDrawBoundTest, ATileOf1e310LeavesTheRestOfTheFrameDrawn) {
    files["/text.html"] = "<p>正文</p>";
    files["/tile.png"] = tilePng();
    ui::PageDisplayList page;
    page.width = 375;
    page.height = 667;
    page.pictures = {{address("/tile.png"), true}};
    ui::PageBackground tiled;
    tiled.clip = ui::Rect::make(0, 0, 375, 300);
    tiled.picture = address("/tile.png");
    tiled.tile = {1e-310, 1e-310};
    tiled.repeat = ui::PageBackground::Repeat::kRepeat;
    ui::PageBackground after;
    after.clip = ui::Rect::make(100, 400, 50, 50);
    after.color = {0, 200, 0, 255};
    page.backgrounds = {tiled, after};
    page.items = {{ui::PageItem::Kind::kBackground, 0, -1}, {ui::PageItem::Kind::kBackground, 1, -1}};
    const std::string answerFile = kqx::testing::sandboxHome() + "/tile-answer.bin";
    std::ofstream(answerFile, std::ios::binary)
        << ui::encodePageAnswer({ui::PageAnswer::Kind::kPage, 1, {}, std::make_shared<ui::PageDisplayList>(page)});
    {
        kqx::testing::RendererProgram program(kqx::testing::rendererScript(
            "tiny-tile.sh", std::string(kqx::testing::MisbehavingRenderers::kReady) + "cat '" + answerFile +
                                "' >&3\nexec cat <&3 >/dev/null\n"));
        open("/text.html");
    }
    ASSERT_TRUE(web->shownPage());
    auto alert = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, 20));
    alert->setBackgroundColor(ui::Color::rgb(1, 0, 0));
    const auto frame = ui::renderToImage(std::vector<const ui::View*>{window.get(), alert.get()}, 2);
    ASSERT_TRUE(frame);
    EXPECT_EQ(web->lastPageDraw().pictures, 0) << "the tile is drawn as nothing";
    const ui::Color square = frame->pixelColor(250, 850);
    EXPECT_GT(square.green, 0.7);
    EXPECT_LT(square.red, 0.1);
    const ui::Color top = frame->pixelColor(300, 10);
    EXPECT_GT(top.red, 0.9);
    EXPECT_LT(top.green, 0.1);
}

}  // namespace
