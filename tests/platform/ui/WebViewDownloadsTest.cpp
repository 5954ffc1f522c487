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
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageFetcher.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "sandbox/BackendServer.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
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

// Fault pinned: a sheet's whole body was read and copied on the main thread on its way to being
// cut (16 sheets of 16 MB held it 0.7 to 1.0 s). Each download ends at the cut, counted in what
// the app read, and what came is used: the sheets' first rule lays the page out.
TEST_F(WebViewDownloadsTest, SixteenStyleSheetsOfSixteenMegabytesEndAtTheCutAndAreUsed) {
    sheet = "p{margin-top:3000px}/*" + std::string(16 * kMB, 'x') + "*/";
    page = "<html><head>";
    for (size_t i = 0; i < WebView::kMaxStyleSheets; ++i)
        page += "<link rel='stylesheet' href='/d/" + std::to_string(i) + ".css'>";
    page += "</head><body><p>正文</p></body></html>";
    const size_t readBefore = kqx::testing::bytesReadByThisProcess();
    open();
    const size_t read = kqx::testing::bytesReadByThisProcess() - readBefore;
    ASSERT_TRUE(web->shownPage());
    EXPECT_EQ(web->pageText(), "正文");
    EXPECT_EQ(hits, int(WebView::kMaxStyleSheets) + 1);
    EXPECT_GE(web->shownPage()->height, 3000);
    EXPECT_LT(read, WebView::kMaxStyleSheets * (WebView::kMaxStyleSheetBytes + kMB));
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

// Style sheets and pictures that never end: each answer sends a little now and then (a sheet a
// comment, a picture a PNG's signature then zeros) until its reader goes or the test ends. And a
// picture that comes as fast as it can, past any bound, until its reader goes. The server counts
// the answers begun and ended, and the bytes it sent of the fast one.
class EndlessAnswers {
  public:
    explicit EndlessAnswers(httplib::Server& server) {
        server.Get(R"(/never/\d+\.(css|png))", [this](const httplib::Request& req, httplib::Response& res) {
            ++begun;
            const bool sheet = req.path.ends_with(".css");
            res.set_chunked_content_provider(
                sheet ? "text/css" : "image/png",
                [this, sheet](size_t offset, httplib::DataSink& sink) {
                    // The server's pace, so that it notices a reader gone: no test waits on it.
                    std::unique_lock lock(mutex_);
                    if (cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped_; })) {
                        sink.done();
                        return true;
                    }
                    if (sheet) return sink.write("/**/", 4);
                    if (offset == 0) return sink.write("\x89PNG\r\n\x1a\n", 8);
                    return sink.write("\0\0\0\0", 4);
                },
                [this](bool) { ++ended; });
        });
        server.Get("/flood.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "image/png",
                [this](size_t offset, httplib::DataSink& sink) {
                    static const std::string chunk(kMB, '\0');
                    if (stopped() || offset >= 4 * net::kMaxImageBodyBytes) {
                        sink.done();
                        return true;
                    }
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    flooded += chunk.size();
                    return true;
                },
                [this](bool) { ++floodEnded; });
        });
    }
    ~EndlessAnswers() { stop(); }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        cv_.notify_all();
    }
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
    std::atomic<size_t> flooded{0};
    std::atomic<int> floodEnded{0};

  private:
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
};

constexpr const char* kLargePicturePage = "<html><body><img src='/large.png'><p>大</p></body></html>";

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
        std::string never = "<html><body><p>图</p>";
        for (size_t i = 0; i < WebView::kMaxDownloads; ++i)
            never += "<img src='/never/" + std::to_string(i) + ".png' width='40' height='40'>";
        server.serve("/never-pictures.html", never + "</body></html>");
        server.serve("/avatar.png", kqx::testing::blackPng(40, 40));
        // Past what the loader takes of an answer, within a picture's bound: a small picture in a
        // large file.
        server.serve("/large.html", kLargePicturePage);
        server.serve("/large.png", kqx::testing::blackPng(20, 20) + std::string(20 * kMB, '\0'));
        server.serve("/flood.html", "<html><body><p>洪</p><img src='/flood.png'></body></html>");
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
        return laidOutHeight("<html><head><style>" + style +
                             "</style></head><body><h1>快</h1></body></html>");
    }
    // The height of body laid out in-process.
    static double laidOutHeight(const std::string& body) {
        return kqx::testing::PageInProcess(body).list()->height;
    }

    nettest::LoopbackServer server;
    EndlessAnswers sheets{server.server()};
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
// pictures never came and no page after it got any. The page's pictures are the view's own
// downloads now, which the app's picture loader neither holds nor cancels: they come and make
// room.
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
    ASSERT_TRUE(
        waitFor([&] { return web->downloadsInFlight() == 0 && !web->isRendering() && web->isPainted(); }));
    EXPECT_GT(web->shownPage()->height, before);
    EXPECT_EQ(web->downloadsInFlight(), 0u);
    EXPECT_EQ(ui::ImageLoader::shared().runningLoads(), 0u);
}

// Fault pinned: a page's pictures were downloaded and decoded through the app's picture loader,
// where a download that is waited for reserves its bound of the decode pool: four picture
// downloads that never ended held every other picture of the app, avatars read from disk
// included, for about a minute. They are the view's own downloads now: the avatar shows while
// they are still out.
TEST_F(WebViewStoppedDownloadsTest, PictureDownloadsThatNeverEndHoldNoneOfTheAppsOwnPictures) {
    auto& loader = ui::ImageLoader::shared();
    struct Shown {
        std::optional<net::ImageCacheType> from;
    };
    const auto showAvatar = [&] {
        auto view = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, 40, 40));
        window->addSubview(view);
        auto shown = std::make_shared<Shown>();
        loader.setImageWithURL(
            *view, server.url("/avatar.png"), ui::ImageBox(40, 40), nullptr, 0, nullptr,
            [shown](std::shared_ptr<const ui::Image> image, const std::optional<net::ImageLoadError>&,
                    net::ImageCacheType from, const std::string&) {
                if (image) shown->from = from;
            });
        EXPECT_TRUE(waitFor([&] { return shown->from.has_value(); }));
        EXPECT_TRUE(view->image());
        view->removeFromSuperview();
        return shown->from;
    };
    // Once from the server: then it is on disk.
    ASSERT_TRUE(showAvatar());
    loader.clearMemory();

    web->loadRequest(server.url("/never-pictures.html"));
    ASSERT_TRUE(waitFor([&] { return sheets.begun == int(WebView::kMaxDownloads); }));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->isPainted() && !web->isRendering(); }));
    EXPECT_EQ(web->downloadsInFlight(), WebView::kMaxDownloads);
    EXPECT_EQ(loader.runningLoads(), 0u) << "none of them is the app's picture loader's";

    EXPECT_EQ(showAvatar(), net::ImageCacheType::Disk);
    EXPECT_EQ(sheets.ended, 0) << "the avatar showed while they were still out";
    EXPECT_EQ(web->downloadsInFlight(), WebView::kMaxDownloads);
}

// A page's picture is bounded as every picture the app fetches (net::kMaxImageBodyBytes), not as
// an answer of the loader: one past the loader's limit comes and makes room, and one that goes on
// past the bound has its transfer ended there, nothing of it held.
TEST_F(WebViewStoppedDownloadsTest, APagesPictureIsBoundedAsAnyPictureTheAppFetches) {
    web->loadRequest(server.url("/large.html"));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); }));
    ASSERT_TRUE(
        waitFor([&] { return web->downloadsInFlight() == 0 && !web->isRendering() && web->isPainted(); }));
    EXPECT_GT(web->pictureBytesHeld(), net::kMaxAnswerBodyBytes);
    EXPECT_EQ(
        web->shownPage()->height,
        laidOutHeight("<html><body><img src='/large.png' width='20' height='20'><p>大</p></body></html>"));

    web->loadRequest(server.url("/flood.html"));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && web->shownPage(); }));
    ASSERT_TRUE(waitFor([&] { return sheets.floodEnded == 1; }, kEndsBeforeItsTimeOut));
    ASSERT_TRUE(waitFor([&] { return web->downloadsInFlight() == 0; }));
    // What the server wrote before it saw its reader go: the bound, and what the sockets' buffers
    // took besides.
    EXPECT_LT(sheets.flooded, net::kMaxImageBodyBytes + 32 * kMB);
    EXPECT_EQ(web->pictureBytesHeld(), 0u);
    EXPECT_EQ(web->pageText(), "洪");
}

}  // namespace
