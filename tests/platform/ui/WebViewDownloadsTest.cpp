// What a page's downloads hold while they come and after: its style sheets and pictures are
// fetched a few at a time, a sheet keeps only what goes to the renderer, and pictures wait for
// their decoding within the decode pool's budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/PageBuilder.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/BlackPng.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::WebView;

constexpr size_t kMB = 1024 * 1024;

// The most downloads the view had out at any turn of the main thread's loop, sampled by a task
// that posts itself again until the sampler goes.
class DownloadsSeen {
  public:
    explicit DownloadsSeen(std::shared_ptr<WebView> web) : state_(std::make_shared<State>()) {
        state_->web = web;
        post(state_);
    }
    ~DownloadsSeen() { state_->stopped = true; }
    [[nodiscard]] size_t most() const { return state_->most; }

  private:
    struct State {
        std::weak_ptr<WebView> web;
        size_t most = 0;
        bool stopped = false;
    };
    static void post(const std::shared_ptr<State>& state) {
        base::mainQueue().async([state] {
            auto web = state->web.lock();
            if (state->stopped || !web) return;
            state->most = std::max(state->most, web->downloadsInFlight());
            post(state);
        });
    }
    std::shared_ptr<State> state_;
};

// Pages, sheets and pictures of a loopback server by path, counted; a web view filling a key
// window.
class WebViewDownloadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.handlePage("/d/", [this](const std::string& path) -> sandbox::RawAnswer {
            ++hits;
            if (path == "/d/page.html") return {200, page, "text/html; charset=utf-8", {}};
            if (path.size() > 4 && path.substr(path.size() - 4) == ".css")
                return {200, sheet, "text/css", {}};
            return {200, picture, "image/png", {}};
        });
        ASSERT_GT(server.start(), 0);
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
    }
    // Loads the page until it shows and what it fetched has come; the most the app's
    // allocations grew meanwhile.
    size_t open() {
        kqx::testing::AllocationPeak peak;
        DownloadsSeen seen(web);
        web->loadRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/d/page.html");
        EXPECT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); },
                            4 * kqx::testing::kCrossThreadLimit));
        web->layoutIfNeeded();
        EXPECT_TRUE(
            waitFor([&] { return ui::ImageLoader::shared().runningLoads() == 0 && !web->isRendering(); },
                    4 * kqx::testing::kCrossThreadLimit));
        mostDownloads = seen.most();
        return peak.growth();
    }

    std::string page;
    std::string sheet;
    std::string picture;
    std::atomic<int> hits{0};
    size_t mostDownloads = 0;
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    std::shared_ptr<WebView> web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
};

// Fault pinned: a fetched sheet was cut to what the renderer takes with resize, which keeps the
// whole download's buffer, and all of a page's sheets were fetched at once: 16 sheets of 16 MB
// held 256 MB until the next page, against the 4 MB stated. A sheet keeps only what is used
// now, and the view fetches a few at a time.
TEST_F(WebViewDownloadsTest, SixteenLargeStyleSheetsHoldWhatTheViewStates) {
    const std::string rule = "p{color:red}";
    while (sheet.size() < 4 * kMB) sheet += rule;
    page = "<html><head>";
    for (size_t i = 0; i < WebView::kMaxStyleSheets; ++i)
        page += "<link rel='stylesheet' href='/d/" + std::to_string(i) + ".css'>";
    page += "</head><body><p>正文</p></body></html>";
    const size_t growth = open();
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(web->pageText(), "正文");
    EXPECT_EQ(hits, int(WebView::kMaxStyleSheets) + 1);
    // Each sheet's text up to its share, in a buffer of that size.
    EXPECT_LE(web->heldStyleSheetBytes(), WebView::kMaxStyleSheetBytesInAll + WebView::kMaxStyleSheets * 64);
    EXPECT_LE(mostDownloads, WebView::kMaxDownloads);
    // While they come: the downloads out (each in the transfer's buffer, the answer and the page
    // handed on), and the sheets kept with the job that carries them to the renderer.
    EXPECT_LT(growth,
              WebView::kMaxDownloads * sheet.size() * 4 + WebView::kMaxStyleSheetBytesInAll * 3 + 16 * kMB);
}

// Fault pinned: a page's pictures were all asked for at once, and their downloads waited whole
// for one of the three decoders: 64 pictures of 32 MB took the app to 308 MB, against a budget of
// 32 MB of pixels. The view has a few out at a time and stops once the budget is spent, and the
// decode pool holds within its own budget.
TEST_F(WebViewDownloadsTest, SixtyFourLargePicturesHoldWhatTheViewAndTheDecodePoolState) {
    // At scale 1 the caps are a quarter of the phone's, and so is the work of the test.
    ui::Screen::main().setScale(1);
    // A small picture in a large file: the decoder never reads past its end.
    picture = kqx::testing::blackPng(800, 800) + std::string(8 * kMB, '\0');
    page = "<html><body>";
    for (size_t i = 0; i < WebView::kMaxPictures; ++i) page += "<img src='/d/" + std::to_string(i) + ".png'>";
    page += "</body></html>";
    const size_t fit = WebView::kMaxPictureBytesInAll / picture.size();
    ASSERT_GE(fit, 2u);
    ASSERT_LT(fit + WebView::kMaxDownloads, WebView::kMaxPictures);

    const size_t growth = open();
    ASSERT_TRUE(web->shownPage());
    EXPECT_LE(mostDownloads, WebView::kMaxDownloads);
    // The pictures that fit, the one that spent the budget and those out with it.
    EXPECT_LE(size_t(hits), 1 + fit + WebView::kMaxDownloads);
    EXPECT_LE(net::ImageFetcher::shared().mostDecodePoolBytes(), net::kImageDecodeBudgetBytes);
    // The pool's bytes (each download also in the transfer's buffer and its answer), the page's
    // pixels and what the loader's memory keeps of them besides.
    EXPECT_LT(growth, net::kImageDecodeBudgetBytes + WebView::kMaxDownloads * picture.size() * 2 +
                          WebView::kMaxPictureBytesInAll * 2 + WebView::kMaxTileBytes +
                          ui::ImageCacheMemory::kDefaultCostLimit);
    web->stopLoading();
    ui::ImageLoader::shared().cancelAll();
    ui::Screen::main().setScale(2);
}

// Style sheets that never end: each answer sends a comment now and then until its reader goes
// or the test ends. The server counts the answers begun and ended.
class EndlessSheets {
  public:
    explicit EndlessSheets(httplib::Server& server) {
        server.Get(R"(/never/\d+\.css)", [this](const httplib::Request&, httplib::Response& res) {
            ++begun;
            res.set_chunked_content_provider(
                "text/css",
                [this](size_t, httplib::DataSink& sink) {
                    // The server's pace, so that it notices a reader gone: no test waits on it.
                    std::unique_lock lock(mutex_);
                    if (cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped_; })) {
                        sink.done();
                        return true;
                    }
                    return sink.write("/**/", 4);
                },
                [this](bool) { ++ended; });
        });
    }
    ~EndlessSheets() { stop(); }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        cv_.notify_all();
    }
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
};

// A download left running ends only at its request's time-out (a minute): a sheet cancelled
// ends well before.
constexpr double kEndsBeforeItsTimeOut = 30;

// A page of endless sheets (the most the view has out at once) on a loopback server, and a page
// whose sheet answers at once.
class WebViewStoppedDownloadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string endless = "<html><head>";
        for (size_t i = 0; i < WebView::kMaxDownloads; ++i)
            endless += "<link rel='stylesheet' href='/never/" + std::to_string(i) + ".css'>";
        server.serve("/endless.html", endless + "</head><body><h1>慢</h1></body></html>");
        server.serve("/quick.html",
                     "<html><head><link rel='stylesheet' href='/quick.css'></head>"
                     "<body><h1>快</h1></body></html>");
        server.serve("/quick.css", "h1 { font-size: 40px }");
        server.start();
        window->makeKeyAndVisible();
        window->addSubview(web);
        web->setLoader(WebView::httpLoader());
    }
    void TearDown() override { sheets.stop(); }

    // The page's height: that of the heading in the size its sheet gives, or in its own.
    double pageHeight() const {
        const auto* page = web->shownPage();
        return page ? page->height : 0;
    }
    // The quick page's height laid out in-process with style inline.
    double laidOutHeightWith(const std::string& style) const {
        ui::PageBuilder builder;
        ui::PageJob job;
        job.load = 1;
        job.hasContent = true;
        job.body = "<html><head><style>" + style + "</style></head><body><h1>快</h1></body></html>";
        job.width = 375;
        job.height = 667;
        const ui::PageAnswer answer = builder.answer(job);
        return answer.page ? answer.page->height : -1;
    }

    nettest::LoopbackServer server;
    EndlessSheets sheets{server.server()};
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    std::shared_ptr<WebView> web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
};

// Fault pinned: a loader's download could not be stopped, so the sheets of a page left behind
// held the view's download slots until they ended: a page with four sheets that never answer
// made the next page's sheets wait for a minute, and a view that went left them running.
// A stopped load, or a view that goes, cancels them: they end at once on the server's side.
TEST_F(WebViewStoppedDownloadsTest, ALoadLeftBehindOrAViewGoneCancelsItsSheets) {
    web->loadRequest(server.url("/endless.html"));
    ASSERT_TRUE(waitFor([&] { return sheets.begun == int(WebView::kMaxDownloads); }));
    EXPECT_EQ(web->downloadsInFlight(), WebView::kMaxDownloads);

    // The next page lays out with its sheet without waiting for the old ones.
    web->loadRequest(server.url("/quick.html"));
    EXPECT_EQ(web->downloadsInFlight(), 0u);
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); }));
    // Laid out with its sheet: as tall as with the sheet's rule inline.
    EXPECT_EQ(pageHeight(), laidOutHeightWith("h1 { font-size: 40px }"));
    EXPECT_EQ(web->pageText(), "快");
    ASSERT_TRUE(waitFor([&] { return sheets.ended == int(WebView::kMaxDownloads); }, kEndsBeforeItsTimeOut));

    // A view that goes while its sheets come.
    web->loadRequest(server.url("/endless.html"));
    ASSERT_TRUE(waitFor([&] { return sheets.begun == 2 * int(WebView::kMaxDownloads); }));
    web->removeFromSuperview();
    web.reset();
    ASSERT_TRUE(
        waitFor([&] { return sheets.ended == 2 * int(WebView::kMaxDownloads); }, kEndsBeforeItsTimeOut));
}

// Fault pinned: the time a load waited for its sheets was not counted against its deadline, so a
// page whose sheets never answered never showed. Past its share of the deadline the page lays
// out with the sheets that came, and those still out are cancelled.
TEST_F(WebViewStoppedDownloadsTest, APageWhoseSheetsNeverAnswerShowsAtItsShareOfTheDeadline) {
    const ui::PageRendererLimits limits;
    web->setRendererLimits(limits);
    web->loadRequest(server.url("/endless.html"));
    ASSERT_TRUE(waitFor([&] { return sheets.begun == int(WebView::kMaxDownloads); }));
    base::Clock::advance(limits.deadlineSeconds * WebView::kStyleSheetShareOfDeadline - 0.5);
    EXPECT_TRUE(web->isLoading());
    EXPECT_FALSE(web->isRendering());
    base::Clock::advance(0.5);
    EXPECT_EQ(web->downloadsInFlight(), 0u);
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); }));
    EXPECT_EQ(web->pageText(), "慢");
    ASSERT_TRUE(waitFor([&] { return sheets.ended == int(WebView::kMaxDownloads); }, kEndsBeforeItsTimeOut));
}

// Fault pinned: the view counted its pictures' downloads itself and only a picture's completion
// counted it out, but ImageLoader::cancelAll (a memory warning, a logout) cancels loads without
// calling their completions: the view kept four phantom downloads, the rest of the page's
// pictures never came and no page after it got any. The view asks ImageLoader what still loads;
// a picture cancelled from outside frees its place and is asked for again at the next layout.
TEST(WebViewPicturesCancelledFromOutside, FreeTheirPlacesAndComeAtTheNextLayout) {
    constexpr int kPictures = 6;
    nettest::Gate held;
    nettest::LoopbackServer server;
    std::string page = "<html><body><p>图</p>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/p/" + std::to_string(i) + ".png";
        server.serve(path, kqx::testing::blackPng(20, 20), 200, &held);
        page += "<img src='" + path + "'>";
    }
    server.serve("/page.html", page + "</body></html>");
    server.start();
    nettest::Gate::OpenOnExit openHeld{held};
    auto window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto web = std::make_shared<WebView>(ui::Rect::make(0, 0, 375, 667));
    window->addSubview(web);
    web->setLoader(WebView::httpLoader());

    web->loadRequest(server.url("/page.html"));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); }));
    ASSERT_TRUE(waitFor([&] { return held.waiting() == int(WebView::kMaxDownloads); }));
    EXPECT_EQ(web->downloadsInFlight(), WebView::kMaxDownloads);
    const double before = web->shownPage()->height;
    // The page's pictures are the view's own downloads, never the app's decoder's: cancelling
    // what that loads leaves them be.
    ui::ImageLoader::shared().cancelAll();
    EXPECT_EQ(web->downloadsInFlight(), WebView::kMaxDownloads);
    held.open();

    web->setNeedsLayout();
    web->layoutIfNeeded();
    // The pictures make room once they come (none is given a size in the page).
    ASSERT_TRUE(waitFor([&] { return web->downloadsInFlight() == 0 && !web->isRendering() && web->isPainted(); }));
    EXPECT_GT(web->shownPage()->height, before);
    EXPECT_EQ(web->downloadsInFlight(), 0u);
    EXPECT_EQ(ui::ImageLoader::shared().runningLoads(), 0u);
}

}  // namespace
