// Pages as the web view shows them: painted in the renderer and copied as tiles. Real pages (Chinese
// prose in small type, the demo's help page, agreement, article and QR code) show the page's own
// pixels at the top and far down; the main thread's draw copies tiles and paints nothing; one paint
// is out at a time and the tiles held stay within their bound however the page is scrolled; a
// renderer that ends in the middle of a paint costs its page only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ChineseProse.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/PublicServicePages.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/platform/ui/WebViewInWindow.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::Rect;
using ui::WebView;

constexpr double kWidth = kqx::testing::WebViewInWindow::kWidth,
                 kHeight = kqx::testing::WebViewInWindow::kHeight;
// The tour's scale, and the screen's in the tests.
constexpr double kScale = 2;

// The bytes of one row of tiles at kScale, and the most rows a view wants at once: what shows
// and a screen above and below.
constexpr size_t kRowBytes = size_t(kWidth * kScale) * size_t(WebView::kTileHeight * kScale) * 4;
const size_t kMostRowsWanted = size_t(std::ceil(3 * kHeight / WebView::kTileHeight)) + 2;

// The share of the pixels of the first rows of two pictures that differ by more than a picture's
// filter may round differently where it is drawn from another origin.
double differing(const ui::Image& shown, const ui::Image& expected, int rows) {
    if (shown.pixelWidth() != expected.pixelWidth() || rows > shown.pixelHeight() ||
        rows > expected.pixelHeight())
        return 1;
    const auto& a = shown.pixels();
    const auto& b = expected.pixels();
    size_t differ = 0;
    const size_t count = size_t(rows) * size_t(shown.pixelWidth());
    for (size_t i = 0; i < count; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            if (std::abs(int((a[i] >> (8 * channel)) & 0xff) - int((b[i] >> (8 * channel)) & 0xff)) > 4) {
                ++differ;
                break;
            }
        }
    }
    return double(differ) / double(std::max<size_t>(count, 1));
}

// Whether the first rows of a picture hold more than one colour: something on the background.
bool hasInk(const ui::Image& image, int rows) {
    const auto& pixels = image.pixels();
    const size_t count = size_t(std::min(rows, image.pixelHeight())) * size_t(image.pixelWidth());
    for (size_t i = 1; i < count; ++i)
        if ((pixels[i] & 0xffffffu) != (pixels[0] & 0xffffffu)) return true;
    return false;
}

// Whether the rows from..to of a picture hold more than one colour.
bool hasInkBetween(const ui::Image& image, int from, int to) {
    const auto& pixels = image.pixels();
    const size_t width = size_t(image.pixelWidth());
    const uint32_t first = pixels[size_t(from) * width] & 0xffffffu;
    for (size_t i = size_t(from) * width; i < size_t(std::min(to, image.pixelHeight())) * width; ++i)
        if ((pixels[i] & 0xffffffu) != first) return true;
    return false;
}

// A page of prose with pictures whose size it gives at its top, from "/pictured/": its pictures
// at "/pictured/<n>.png".
constexpr int kPicturesAtTop = 6;
std::string picturedPage() {
    std::string page = "<body style='margin:0'>";
    for (int i = 0; i < kPicturesAtTop; ++i)
        page += "<img src='" + std::to_string(i) + ".png' width=50 height=50>";
    return page + "<p style='font-size:14px'>" + ui::testing::chineseProse(6000) + "</p></body>";
}

// The most a view held while it was scrolled: its tiles' bytes at every step of its scroll view
// and whenever the test asks (the tiles change only when a paint arrives, which the next step or
// wait sees), and the jobs out with renderers, read every millisecond on a thread of its own.
class Sampler : public ui::ScrollViewObserver {
  public:
    explicit Sampler(std::shared_ptr<WebView> web) : web_(std::move(web)) {
        jobs_ = std::thread([this] {
            while (!stopped_) {
                size_t seen = jobsOut_;
                const size_t now = ui::PageRenderer::jobsOut();
                while (now > seen && !jobsOut_.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Sampler() override {
        stopped_ = true;
        jobs_.join();
    }
    void scrollViewDidScroll(ui::ScrollView&) override { sample(); }
    void sample() {
        ++samples_;
        tileBytes_ = std::max(tileBytes_, web_->tileBytes());
    }
    [[nodiscard]] size_t mostTileBytes() const { return tileBytes_; }
    [[nodiscard]] size_t mostJobsOut() const { return jobsOut_; }
    [[nodiscard]] size_t samples() const { return samples_; }

  private:
    std::shared_ptr<WebView> web_;
    size_t tileBytes_ = 0, samples_ = 0;
    std::atomic<size_t> jobsOut_{0};
    std::atomic<bool> stopped_{false};
    std::thread jobs_;
};

// The demo backend (its help pages, agreement and public services' articles) with pages of
// Chinese prose beside them, and a web view filling a key window.
class WebViewTilesTest : public kqx::testing::WebViewInWindow {
  protected:
    void SetUp() override {
        ASSERT_TRUE(demo.load());
        demo.install(server);
        server.handlePage("/prose/", [](const std::string& path) -> sandbox::RawAnswer {
            // "/prose/<px>.html"
            const int px = std::atoi(path.c_str() + 7);
            if (px < 8 || px > 40) return {404, "not found", "text/plain", {}};
            return {200, ui::testing::chineseProsePage(px), "text/html; charset=utf-8", {}};
        });
        show();
    }
    // Scrolled to top: the window's pixels once painted are those of the page painted in-process,
    // and the draw that made them copied the tiles in view (the app holds no painter).
    void expectShowsThePage(kqx::testing::PageInProcess& page, double top) {
        SCOPED_TRACE("at " + std::to_string(top));
        web->scrollView()->setContentOffset({0, top});
        ASSERT_TRUE(waitFor([&] { return web->isPainted() && !web->isRendering(); }));
        const auto shown = ui::renderToImage(*window, kScale);
        ASSERT_TRUE(shown);
        const WebView::TileDraw draw = web->lastTileDraw();
        EXPECT_GE(draw.tiles, 1u);
        EXPECT_LE(draw.tiles, size_t(std::ceil(kHeight / WebView::kTileHeight)) + 1);
        EXPECT_LE(draw.pixels, uint64_t(draw.tiles) * kRowBytes / 4);
        const double height = std::min(kHeight, web->shownPage()->height - top);
        const auto expected = page.painted(Rect::make(0, top, kWidth, height), kScale);
        ASSERT_TRUE(expected);
        const int rows = int(std::floor(height * kScale));
        EXPECT_TRUE(hasInk(*expected, rows)) << "a screen of nothing but the background";
        EXPECT_LT(differing(*shown, *expected, rows), 0.001);
    }

    // Serves picturedPage() and its pictures.
    void servePicturedPage() {
        server.handlePage("/pictured/", [](const std::string& path) -> sandbox::RawAnswer {
            if (path == "/pictured/page.html") return {200, picturedPage(), "text/html; charset=utf-8", {}};
            const int n = std::atoi(path.c_str() + 10);
            const auto png = ui::Image::withColor(ui::Color::rgb(0.1 * n, 0.2, 0.8), {50, 50})->pngData();
            return {200, *png, "image/png", {}};
        });
    }

    sandbox::DemoBackend demo{kqx::testing::demoDataFolder()};
    ui::testing::Driver driver;
};

// Pages of ordinary prose in the type sizes Chinese sites use, and the demo's own pages, show as
// pages at the top and far down: their own pixels, not their background.
TEST_F(WebViewTilesTest, RealPagesShowPaintedAtTheTopAndFarDown) {
    const std::string home = server.root(sandbox::Service::Home);
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        {"Chinese prose at 12 px", address("/prose/12.html")},
        {"Chinese prose at 14 px", address("/prose/14.html")},
        {"Chinese prose at 16 px", address("/prose/16.html")},
        {"the help page", home + "/api/Help/account.html"},
        {"the agreement", home + "/services.html"},
        {"an article", sandbox::publicServiceArticleUrl(address(""), 2)},
        {"the QR code page, a picture",
         address(std::string(sandbox::kPublicServicePagesPrefix) + "portrait.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.url);
        ASSERT_TRUE(web->shownPage());
        kqx::testing::PageInProcess page(web->pageBody(), web->currentURL(), web->bounds().size, true);
        const double bottom = std::floor(web->scrollView()->maxContentOffset().y);
        for (const double top : {0.0, bottom}) expectShowsThePage(page, top);
        if (std::string(c.name).find("prose") != std::string::npos)
            EXPECT_GT(bottom, 3 * kHeight) << "several screens of prose";
    }
}

// A long page scrolled from top to bottom a screen at a time, then flung back up: one job is out
// at a time, the tiles held stay within the rows a view wants, and each place comes painted.
TEST_F(WebViewTilesTest, ScrollingALongPageKeepsOnePaintOutAndTheTilesWithinTheirBound) {
    open(address("/prose/12.html"));
    const auto scroll = web->scrollView();
    const double bottom = scroll->maxContentOffset().y;
    ASSERT_GT(bottom, 4 * kHeight);
    auto sampler = std::make_shared<Sampler>(web);
    scroll->addScrollObserver(sampler);
    const auto painted = [&] {
        sampler->sample();
        return web->isPainted() && !web->isRendering();
    };
    int screens = 0;
    for (; screens < 40 && scroll->contentOffset().y < bottom - 0.5; ++screens) {
        const double before = scroll->contentOffset().y;
        ASSERT_TRUE(driver.scroll(scroll, kHeight - 40));
        ASSERT_GT(scroll->contentOffset().y, before) << "screen " << screens;
        ASSERT_TRUE(waitFor(painted)) << "screen " << screens;
        EXPECT_LE(web->tileCount(), kMostRowsWanted);
    }
    EXPECT_GE(screens, 4);
    // Flung back up, swipe after swipe: the place where it comes to rest is painted.
    const size_t paintsBefore = web->paintsSent();
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(driver.swipe(scroll, ui::testing::Direction::Down));
    driver.settle(2);
    EXPECT_LT(scroll->contentOffset().y, bottom - 2 * kHeight) << "the swipes moved it";
    ASSERT_TRUE(waitFor(painted));
    EXPECT_GT(web->paintsSent(), paintsBefore);
    scroll->removeScrollObserver(sampler.get());
    EXPECT_GE(sampler->samples(), size_t(screens) * 10);
    EXPECT_EQ(sampler->mostJobsOut(), 1u);
    EXPECT_LE(sampler->mostTileBytes(), kMostRowsWanted * kRowBytes);
    EXPECT_LE(sampler->mostTileBytes(), WebView::kMaxTileBytes);
    EXPECT_LE(web->tileCount(), kMostRowsWanted);
}

// Tiles of one scale shown while the view is drawn at another: the draw shows what there is and
// the tiles are asked anew; the bytes held never pass the view's bound, whatever the scales.
TEST_F(WebViewTilesTest, ADrawAtAnotherScaleAsksAnewWithinTheBound) {
    open(address("/prose/14.html"));
    for (const double scale : {1.0, 3.0, 0.5, kScale}) {
        SCOPED_TRACE(scale);
        const auto first = ui::renderToImage(*window, scale);
        ASSERT_TRUE(first);
        EXPECT_GE(web->lastTileDraw().tiles, 1u) << "what there is shows meanwhile";
        ASSERT_TRUE(
            waitFor([&] { return web->tileScale() == scale && web->isPainted() && !web->isRendering(); }));
        EXPECT_LE(web->tileBytes(), WebView::kMaxTileBytes);
        const auto again = ui::renderToImage(*window, scale);
        ASSERT_TRUE(again);
        // Each tile copied is a row at that scale.
        EXPECT_LE(web->lastTileDraw().pixels, uint64_t(web->lastTileDraw().tiles) *
                                                  uint64_t(std::ceil(kWidth * scale)) *
                                                  uint64_t(std::ceil(WebView::kTileHeight * scale)));
    }
}

// A memory warning drops the tiles of a view not in a window, not those of one shown.
TEST_F(WebViewTilesTest, AMemoryWarningDropsTheTilesOfViewsNotShown) {
    open(address("/prose/16.html"));
    auto away = std::make_shared<WebView>(Rect::make(0, 0, kWidth, kHeight));
    away->setLoader(WebView::httpLoader());
    away->loadRequest(address("/prose/12.html"));
    ASSERT_TRUE(waitFor([&] { return !away->isLoading() && away->isPainted() && !away->isRendering(); }));
    ASSERT_GT(away->tileCount(), 0u);
    const size_t shown = web->tileCount();
    ui::Application::shared().receiveMemoryWarning();
    ASSERT_TRUE(waitFor([&] { return away->tileCount() == 0; }));
    EXPECT_EQ(web->tileCount(), shown);
}

// Fault pinned: a memory warning dropped the tiles of a view not on screen, and nothing asked for
// them again when it came back (a navigation pop keeps its frame: no layout runs): it showed its
// background until the user scrolled. A view that comes back into its window paints what shows.
TEST_F(WebViewTilesTest, AViewBackInItsWindowAfterAMemoryWarningPaintsWhatShows) {
    open(address("/prose/16.html"));
    ASSERT_TRUE(web->shownPage());
    web->removeFromSuperview();
    ui::Application::shared().receiveMemoryWarning();
    ASSERT_TRUE(waitFor([&] { return web->tileCount() == 0; }));
    EXPECT_FALSE(web->isPainted());
    window->addSubview(web);
    ASSERT_TRUE(waitFor([&] { return web->isPainted() && !web->isRendering(); }));
    const auto shown = ui::renderToImage(*window, kScale);
    ASSERT_TRUE(shown);
    EXPECT_GE(web->lastTileDraw().tiles, 2u);
    EXPECT_TRUE(hasInkBetween(*shown, 0, shown->pixelHeight()));
}

// Fault pinned: at a drawing scale of 5 or more a row of the phone's width is 9.6 MB and the
// tiles' bound kept three rows, so the fourth row a screen meets was never asked for and showed
// the background for good, while isPainted said it was painted. The rows that show are always
// asked for, at the finest scale at which they fit the bound.
TEST_F(WebViewTilesTest, AtAScaleOfFiveOrMoreEveryRowThatShowsIsPainted) {
    open(address("/prose/14.html"));
    for (const double scale : {5.0, 6.0}) {
        SCOPED_TRACE(scale);
        // Between rows: the screen meets four of them.
        web->scrollView()->setContentOffset({0, 3 * WebView::kTileHeight + 200});
        ASSERT_TRUE(ui::renderToImage(*window, scale));
        ASSERT_TRUE(
            waitFor([&] { return web->tileScale() == scale && web->isPainted() && !web->isRendering(); }));
        const auto shown = ui::renderToImage(*window, scale);
        ASSERT_TRUE(shown);
        EXPECT_EQ(web->lastTileDraw().tiles, 4u);
        EXPECT_LE(web->tileBytes(), WebView::kMaxTileBytes);
        // The screen's last lines, in its fourth row, are the page's, not its background.
        const int height = shown->pixelHeight();
        EXPECT_TRUE(hasInkBetween(*shown, height - int(100 * scale), height));
    }
}

// Fault pinned: after a renderer was retired, the fresh one painted the rows that show before it
// was sent the view's pictures, so they blinked out until each came back. The pictures go first.
TEST_F(WebViewTilesTest, AFreshRendererIsSentThePicturesBeforeItPaints) {
    servePicturedPage();
    open(address("/pictured/page.html"));
    ASSERT_TRUE(web->shownPage());
    ASSERT_EQ(web->picturesSent(), size_t(kPicturesAtTop));
    const size_t paints = web->paintsSent();
    // Every renderer retired, from outside: the next job goes to a fresh one.
    ui::PageRenderer::endAll();
    web->scrollView()->setContentOffset({0, 3 * kHeight});
    ASSERT_TRUE(waitFor([&] { return web->paintsSent() > paints; }));
    EXPECT_EQ(web->picturesSent(), size_t(2 * kPicturesAtTop));
    ASSERT_TRUE(waitFor([&] { return kqx::testing::settled(*web); }));
    web->scrollView()->setContentOffset({0, 0});
    ASSERT_TRUE(waitFor([&] { return kqx::testing::settled(*web); }));
    const auto shown = ui::renderToImage(*window, kScale);
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->pixelColor(50, 50).blue, 0.7) << "the first picture";
}

// Fault pinned: each picture's answer made every tile stale, so a page of N pictures was painted
// N times over (about ten rows each). A picture whose size the page gave leaves the layout as it
// was: only the rows that show it are painted again.
TEST_F(WebViewTilesTest, APictureThatLeavesTheLayoutRepaintsOnlyTheRowsThatShowIt) {
    servePicturedPage();
    open(address("/pictured/page.html"));
    ASSERT_TRUE(web->shownPage());
    ASSERT_EQ(web->picturesSent(), size_t(kPicturesAtTop));
    // The rows wanted once each, and the first row again for each picture at most.
    EXPECT_LE(web->paintsSent(), kMostRowsWanted + size_t(kPicturesAtTop));
    const auto shown = ui::renderToImage(*window, kScale);
    ASSERT_TRUE(shown);
    for (int i = 0; i < kPicturesAtTop; ++i) {
        SCOPED_TRACE(i);
        const ui::Color c = shown->pixelColor(i * 100 + 50, 50);
        EXPECT_NEAR(c.red, 0.1 * i, 0.05);
        EXPECT_GT(c.blue, 0.7);
    }
}

// A renderer that ends in the middle of a paint, or runs past its deadline there, costs that page
// only: it shows as its text, a view beside it stays painted and paints on, and the next page of
// the view loads in a fresh renderer.
TEST_F(WebViewTilesTest, ARendererEndedInAPaintCostsItsPageOnly) {
    const std::string laidOutFile = kqx::testing::sandboxHome() + "/laid-out.bin";
    std::ofstream(laidOutFile, std::ios::binary) << kqx::testing::laidOutAnswer(2000, "正文");

    web->setFrame(Rect::make(0, 0, kWidth, kHeight / 2));
    auto beside = std::make_shared<WebView>(Rect::make(0, kHeight / 2, kWidth, kHeight / 2));
    window->addSubview(beside);
    beside->setLoader(WebView::httpLoader());
    beside->loadRequest(address("/prose/14.html"));
    ASSERT_TRUE(
        waitFor([&] { return !beside->isLoading() && beside->isPainted() && !beside->isRendering(); }));

    ui::PageRendererLimits shortened;
    shortened.deadlineSeconds = 1;
    shortened.endGraceSeconds = 0.5;
    struct Case {
        const char* name;
        std::string then;  // what the renderer does once it has read the paint
    } cases[] = {
        {"ending in its paint", "exit 3\n"},
        {"never answering its paint", "exec cat <&3 >/dev/null\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshView(Rect::make(0, 0, kWidth, kHeight / 2));
        {
            kqx::testing::RendererProgram program(
                kqx::testing::MisbehavingRenderers::laysOutThen(laidOutFile, c.then));
            web->setRendererLimits(shortened);
            web->loadRequest(address("/prose/16.html"));
            // Between the renderer's end and its text (read off the main thread), the page is
            // scrolled: nothing more goes out for it, and no fresh renderer shows it again.
            ASSERT_TRUE(
                waitFor([&] { return shownAsText() || (web->paintsSent() > 0 && !web->isRendering()); },
                        shortened.deadlineSeconds + kqx::testing::kCrossThreadLimit));
            web->scrollView()->setContentOffset({0, 500});
            web->layoutIfNeeded();
            EXPECT_FALSE(web->isRendering());
            ASSERT_TRUE(waitFor([&] { return shownAsText(); }));
        }
        EXPECT_FALSE(web->shownPage());
        EXPECT_NE(web->pageText().find("。"), std::string::npos) << "the page's own text";
        EXPECT_TRUE(web->isPainted());
        // The view beside it paints on.
        ASSERT_TRUE(beside->shownPage());
        const size_t paints = beside->paintsSent();
        beside->scrollView()->setContentOffset({0, 3 * kHeight});
        ASSERT_TRUE(waitFor([&] { return beside->isPainted() && !beside->isRendering(); }));
        EXPECT_GT(beside->paintsSent(), paints);
        beside->scrollView()->setContentOffset({0, 0});
        // The next page of the view gets a fresh renderer, and shows painted.
        web->setRendererLimits({});
        open(address("/prose/12.html"));
        EXPECT_TRUE(web->isPainted());
    }
}

}  // namespace
