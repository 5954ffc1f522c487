// The web view's page layout: the largest page of the sandbox's web folder, with the shared
// style sheet it links, laid out at the screen's width by a freshly parsed document each time
// (no text measured before), against Pango alone laying out the page's text at the page's
// text width in its body size. The goal: at most 5 times that floor. Parsing the page and
// its style sheet comes on top; its cost is printed beside, without a goal.
//
// What the page renderer costs on top (no goal): the help page opened as the web view opens it
// (a job that asks for its sheet, then one that lays it out with it, each answer read as the app
// reads it) in this process, through a renderer kept from an earlier page, and through a fresh
// one started for it (its start, fonts included, counted). Wall time: the work is in another
// process. And what the renderer spends painting the help page's first screen (375 x 667 points
// at scale 2) with the painter made for the page (its runs shaped), and again with that painter.
//
// The pages as the web view shows them (no goal), for the help page and pages of Chinese prose at
// 12, 14 and 16 px: the main thread's draw of a screen (a copy of the tiles in view); the wall
// time from a load's end until what shows is painted, from a scroll of one screen once the view
// is idle (the screen below is painted ahead), and from a jump of three screens (painted then);
// the most the renderer is resident while it paints (read from /proc), and the bytes of the tiles
// the view holds.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/base/LeakSuppressions.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/page-engine/HtmlDocument.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "platform/ui/page-engine/PagePainter.h"
#include "platform/ui/testing/ChineseProse.h"

// What the font libraries keep for the process's life is no leak of the layout (a sanitized build).
extern "C" const char* __lsan_default_suppressions() {
    return base::kProcessLifetimeLeaks;
}

namespace {

constexpr double kScreenWidth = 375;
// The shared style sheet's body: 15 points, 16 points of padding on each side.
constexpr double kBodySize = 15;
constexpr double kTextWidth = kScreenWidth - 32;
constexpr const char* kBase = "http://127.0.0.1/home/api/Pages/";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Page {
    std::string html;
    std::map<std::string, std::string> styleSheets;
    std::string name;
};

const Page& largestPage() {
    static const Page page = [] {
        Page largest;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(KQX_WEB_PAGES_DIR)) {
            if (entry.path().extension() != ".html") continue;
            std::string html = readFile(entry.path());
            if (html.size() > largest.html.size()) {
                largest.html = std::move(html);
                largest.name = entry.path().filename().string();
            }
        }
        const std::string sheet = readFile(std::filesystem::path(KQX_WEB_PAGES_DIR) / "Pages" / "kqx.css");
        largest.styleSheets = {{std::string(kBase) + "kqx.css", sheet},
                               {"http://127.0.0.1/home/api/Pages/kqx.css", sheet}};
        return largest;
    }();
    return page;
}

void BM_PageLayout(benchmark::State& state) {
    const Page& page = largestPage();
    double height = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = ui::HtmlDocument::make(page.html, std::string(kBase) + page.name, page.styleSheets);
        state.ResumeTiming();
        if (!document->layout(kScreenWidth, 667)) state.SkipWithError("the page ran out of its budget");
        height = document->height();
        benchmark::DoNotOptimize(height);
    }
    state.counters["height"] = height;
}
BENCHMARK(BM_PageLayout)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PageParseAndLayout(benchmark::State& state) {
    const Page& page = largestPage();
    for (auto _ : state) {
        auto document = ui::HtmlDocument::make(page.html, std::string(kBase) + page.name, page.styleSheets);
        if (!document->layout(kScreenWidth, 667)) state.SkipWithError("the page ran out of its budget");
        benchmark::DoNotOptimize(document->height());
    }
}
BENCHMARK(BM_PageParseAndLayout)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PangoFloor(benchmark::State& state) {
    const Page& page = largestPage();
    const std::string text = ui::HtmlDocument::make(page.html, kBase, page.styleSheets)->text();
    kqx::bench::PangoFloor floor(kBodySize, kTextWidth);
    for (auto _ : state) benchmark::DoNotOptimize(floor.height(text));
}
BENCHMARK(BM_PangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The help page as the web view opens it: the first job finds the sheet it links, the second
// lays it out with the sheet.
std::vector<ui::PageJob> helpPageJobs(uint64_t load) {
    static const std::string html =
        readFile(std::filesystem::path(KQX_WEB_PAGES_DIR) / "Help" / "account.html");
    static const std::string sheet = readFile(std::filesystem::path(KQX_WEB_PAGES_DIR) / "Pages" / "kqx.css");
    ui::PageJob ask;
    ask.load = load;
    ask.hasContent = true;
    ask.body = html;
    ask.baseURL = "http://127.0.0.1/home/api/Help/account.html";
    ask.mayAskForStyleSheets = true;
    ask.width = kScreenWidth;
    ask.height = 667;
    ui::PageJob layOut = ask;
    layOut.styleSheets = {{"http://127.0.0.1/home/api/Pages/kqx.css", sheet}};
    layOut.mayAskForStyleSheets = false;
    return {ask, layOut};
}

void BM_HelpPageInProcess(benchmark::State& state) {
    ui::PageBuilder builder;
    uint64_t load = 0;
    for (auto _ : state) {
        ui::PageAnswer answer;
        for (const auto& job : helpPageJobs(++load))
            answer = *ui::readPageAnswer(ui::encodePageAnswer(builder.answer(job)));
        if (answer.kind != ui::PageAnswer::Kind::kPage) state.SkipWithError("the help page was not laid out");
    }
}
BENCHMARK(BM_HelpPageInProcess)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The help page laid out as the renderer lays it out.
std::shared_ptr<const ui::PageDisplayList> helpPageAnswer() {
    ui::PageBuilder builder;
    for (const auto& job : helpPageJobs(1)) static_cast<void>(builder.answer(job));
    return builder.displayList();
}

// The phone's screen at its scale, as the window draws into it.
class ScreenSurface {
  public:
    static constexpr double kScale = 2, kHeight = 667;
    ScreenSurface()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kScreenWidth * kScale),
                                              int(kHeight * kScale))),
          cr_(cairo_create(surface_)) {
        cairo_scale(cr_, kScale, kScale);
    }
    ~ScreenSurface() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;
    // The screen of the page whose top is at top.
    void draw(const ui::PagePainter& painter, double top = 0,
              const ui::PagePainter::Pictures& pictures = nullptr) {
        draw([&](ui::Canvas& canvas) {
            canvas.translate(0, -top);
            painter.draw(canvas, ui::Rect::make(0, top, kScreenWidth, kHeight), pictures);
        });
    }
    // What f draws over a white screen.
    void draw(const std::function<void(ui::Canvas&)>& f) {
        ui::Canvas canvas(cr_);
        canvas.save();
        canvas.fillRect(ui::Rect::make(0, 0, kScreenWidth, kHeight), ui::Color::rgb(1, 1, 1));
        f(canvas);
        canvas.restore();
        cairo_surface_flush(surface_);
    }

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The renderer's painter made for the page paints the first screen, as when the page is laid out.
void BM_HelpPageDraw(benchmark::State& state) {
    const auto page = helpPageAnswer();
    if (!page) {
        state.SkipWithError("the help page was not laid out");
        return;
    }
    ScreenSurface screen;
    for (auto _ : state) screen.draw(ui::PagePainter(page));
}
BENCHMARK(BM_HelpPageDraw)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The painter kept paints it again.
void BM_HelpPageRedraw(benchmark::State& state) {
    const auto page = helpPageAnswer();
    if (!page) {
        state.SkipWithError("the help page was not laid out");
        return;
    }
    ScreenSurface screen;
    const ui::PagePainter painter(page);
    screen.draw(painter);
    for (auto _ : state) screen.draw(painter);
}
BENCHMARK(BM_HelpPageRedraw)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Both jobs through renderer; false when one was not answered with what it asks.
bool openThrough(ui::PageRenderer& renderer, uint64_t load) {
    const auto jobs = helpPageJobs(load);
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::optional<ui::PageRenderer::Result> result;
        renderer.send(jobs[i], 600, [&](ui::PageRenderer::Result r) { result = std::move(r); });
        base::RunLoop::main().runUntil([&] { return result.has_value(); }, 600);
        const auto want =
            i + 1 < jobs.size() ? ui::PageAnswer::Kind::kStyleSheets : ui::PageAnswer::Kind::kPage;
        if (!result || !result->answer || result->answer->kind != want) return false;
    }
    return true;
}

void BM_HelpPageKeptRenderer(benchmark::State& state) {
    auto renderer = ui::PageRenderer::start("http://127.0.0.1");
    uint64_t load = 0;
    if (!openThrough(*renderer, ++load))
        state.SkipWithError("no renderer (KQX_PAGE_RENDERER, or beside the program)");
    for (auto _ : state)
        if (!openThrough(*renderer, ++load)) state.SkipWithError("the renderer did not lay the page out");
}
BENCHMARK(BM_HelpPageKeptRenderer)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_HelpPageFreshRenderer(benchmark::State& state) {
    for (auto _ : state) {
        auto renderer = ui::PageRenderer::start("http://127.0.0.1");
        if (!openThrough(*renderer, 1))
            state.SkipWithError("no renderer (KQX_PAGE_RENDERER, or beside the program)");
        state.PauseTiming();
        renderer.reset();
        ui::PageRenderer::endAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HelpPageFreshRenderer)
    ->Repetitions(5)
    ->Iterations(4)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The web view as the app shows it, at the phone's size and scale, its pages read from the
// sandbox's web folder (and pages of prose) by a loader that answers on the next turn of the main
// loop, as a local server does.
class ShownPage {
  public:
    static constexpr double kHeight = 667;
    explicit ShownPage(std::string url)
        : url_(std::move(url)),
          web_(std::make_shared<ui::WebView>(ui::Rect::make(0, 0, kScreenWidth, kHeight))) {
        web_->setDelegate(finish_);
        web_->setLoader(
            [](const std::string& address, const ui::WebView::LoadOptions&, std::function<void(ui::WebPage)> done) {
                base::mainQueue().async([address, done = std::move(done)] { done(pageAt(address)); });
                return ui::WebView::Cancel();
            });
    }
    ~ShownPage() { ui::PageRenderer::endAll(); }
    ShownPage(const ShownPage&) = delete;
    ShownPage& operator=(const ShownPage&) = delete;

    ui::WebView& web() { return *web_; }
    // Loads the page; the seconds from its load's end until what shows is painted (negative when
    // it is not).
    double load() {
        finish_->at.reset();
        web_->loadRequest(url_);
        if (!base::RunLoop::main().runUntil([&] { return finish_->at && web_->isPainted(); }, 120)) return -1;
        return seconds(*finish_->at);
    }
    // Waits until the view has nothing more to paint (the screens above and below included).
    bool idle() {
        return base::RunLoop::main().runUntil([&] { return !web_->isRendering() && web_->isPainted(); }, 120);
    }
    // Scrolls by screens (back to the top past the end); the seconds until what shows is painted.
    double scroll(int screens) {
        const auto scrollView = web_->scrollView();
        double top = scrollView->contentOffset().y + screens * kHeight;
        if (top > scrollView->maxContentOffset().y) top = 0;
        const auto start = std::chrono::steady_clock::now();
        scrollView->setContentOffset({0, top});
        if (!base::RunLoop::main().runUntil([&] { return web_->isPainted(); }, 120)) return -1;
        return seconds(start);
    }
    // The main thread's draw of what shows, as the window draws the view.
    void draw(ScreenSurface& screen) {
        const double top = web_->scrollView()->contentOffset().y;
        screen.draw([&](ui::Canvas& canvas) {
            canvas.translate(0, -top);
            web_->pageView()->draw(canvas, ui::Rect::make(0, top, kScreenWidth, kHeight));
        });
    }

  private:
    static double seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
    static ui::WebPage pageAt(const std::string& address) {
        const std::string prose = "http://127.0.0.1/prose/", web = "http://127.0.0.1/home/api/";
        if (address.rfind(prose, 0) == 0)
            return {ui::testing::chineseProsePage(std::atoi(address.c_str() + prose.size())), std::nullopt};
        if (address.rfind(web, 0) == 0)
            return {readFile(std::filesystem::path(KQX_WEB_PAGES_DIR) / address.substr(web.size())),
                    std::nullopt};
        return {{}, ui::WebViewError{ui::WebViewError::kCannotConnect, "no such page"}};
    }
    // When the delegate heard the load's end.
    struct Finish : ui::WebViewDelegate {
        void webViewDidFinishLoad(ui::WebView&) override { at = std::chrono::steady_clock::now(); }
        std::optional<std::chrono::steady_clock::time_point> at;
    };
    std::string url_;
    std::shared_ptr<Finish> finish_ = std::make_shared<Finish>();
    std::shared_ptr<ui::WebView> web_;
};

// The most resident memory of this process's children (its page renderers) while it runs,
// read from /proc every two milliseconds on a thread of its own.
class ChildrenResident {
  public:
    ChildrenResident()
        : thread_([this] {
              while (!stopped_) {
                  most_ = std::max(most_.load(), now());
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~ChildrenResident() {
        stopped_ = true;
        thread_.join();
    }
    [[nodiscard]] size_t most() const { return most_; }

  private:
    static size_t now() {
        size_t most = 0;
        DIR* proc = opendir("/proc");
        if (!proc) return 0;
        const std::string parent = std::to_string(getpid());
        while (const dirent* entry = readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            // The parent's pid is the second field after the command's closing bracket.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(line.substr(close + 2));
            std::string state, ppid;
            fields >> state >> ppid;
            if (ppid != parent) continue;
            std::ifstream statm(std::string("/proc/") + entry->d_name + "/statm");
            size_t pages = 0, resident = 0;
            statm >> pages >> resident;
            most = std::max(most, resident * size_t(sysconf(_SC_PAGESIZE)));
        }
        closedir(proc);
        return most;
    }
    std::atomic<size_t> most_{0};
    std::atomic<bool> stopped_{false};
    std::thread thread_;
};

struct ShownPageCase {
    const char* name;
    std::string url;
};
const ShownPageCase kShownPages[] = {
    {"help", "http://127.0.0.1/home/api/Help/account.html"},
    {"prose12", "http://127.0.0.1/prose/12.html"},
    {"prose14", "http://127.0.0.1/prose/14.html"},
    {"prose16", "http://127.0.0.1/prose/16.html"},
};

constexpr double kMB = 1024 * 1024;

// The main thread's draw of the first screen of a page shown and painted.
void webViewDraw(benchmark::State& state, const std::string& url) {
    ShownPage shown(url);
    if (shown.load() < 0 || !shown.idle()) {
        state.SkipWithError("the page was not painted");
        return;
    }
    ScreenSurface screen;
    for (auto _ : state) shown.draw(screen);
    state.counters["tiles"] = double(shown.web().lastTileDraw().tiles);
}

// From a load's end until what shows is painted, the page loaded again and again through the
// renderer the view keeps.
void webViewPaintedAfterLoad(benchmark::State& state, const std::string& url) {
    ShownPage shown(url);
    ChildrenResident resident;
    for (auto _ : state) {
        const double seconds = shown.load();
        if (seconds < 0) {
            state.SkipWithError("the page was not painted");
            return;
        }
        state.SetIterationTime(seconds);
        state.PauseTiming();
        shown.idle();
        state.ResumeTiming();
    }
    state.counters["renderer_MB"] = double(resident.most()) / kMB;
    state.counters["tiles_MB"] = double(shown.web().tileBytes()) / kMB;
}

// From a scroll of screens until what shows is painted, from a view that painted all it asks for.
void webViewPaintedAfterScroll(benchmark::State& state, const std::string& url, int screens) {
    ShownPage shown(url);
    if (shown.load() < 0) {
        state.SkipWithError("the page was not painted");
        return;
    }
    ChildrenResident resident;
    size_t mostTiles = 0;
    for (auto _ : state) {
        shown.idle();
        mostTiles = std::max(mostTiles, shown.web().tileBytes());
        const double seconds = shown.scroll(screens);
        if (seconds < 0) {
            state.SkipWithError("the page was not painted");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["renderer_MB"] = double(resident.most()) / kMB;
    state.counters["tiles_MB"] = double(mostTiles) / kMB;
}

void registerShownPages() {
    for (const auto& page : kShownPages) {
        const std::string name = page.name;
        benchmark::RegisterBenchmark(("BM_WebViewDraw/" + name).c_str(), webViewDraw, page.url)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WebViewPaintedAfterLoad/" + name).c_str(), webViewPaintedAfterLoad,
                                     page.url)
            ->Repetitions(5)
            ->Iterations(8)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        for (const int screens : {1, 3}) {
            benchmark::RegisterBenchmark(
                ("BM_WebViewPaintedAfterScroll/" + name + "/" + std::to_string(screens)).c_str(),
                webViewPaintedAfterScroll, page.url, screens)
                ->Repetitions(5)
                ->Iterations(8)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The renderers' answers come on the main queue of this thread.
    base::RunLoop::main();
    benchmark::Initialize(&argc, argv);
    registerShownPages();
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.seconds("BM_PangoFloor");
    const double layout = reporter.seconds("BM_PageLayout");
    const double parsed = reporter.seconds("BM_PageParseAndLayout");
    if (floor > 0 && layout > 0) {
        std::printf("page layout of %s / Pango floor = %.2f (goal: at most 5.00)\n",
                    largestPage().name.c_str(), layout / floor);
        kqx::bench::PrintRatioLine("page layout / Pango floor", layout / floor, "<=", 5.00);
        std::printf("parsing and layout / Pango floor = %.2f\n", parsed / floor);
    }
    // In milliseconds, the benchmarks' unit.
    const double inProcess = reporter.realSeconds("BM_HelpPageInProcess");
    const double kept = reporter.realSeconds("BM_HelpPageKeptRenderer");
    const double fresh = reporter.realSeconds("BM_HelpPageFreshRenderer");
    if (inProcess > 0 && kept > 0 && fresh > 0) {
        std::printf(
            "help page opened in process %.1f ms, through a kept renderer %.1f ms (%.2f times), "
            "through a fresh renderer %.1f ms (%.2f times)\n",
            inProcess, kept, kept / inProcess, fresh, fresh / inProcess);
    }
    const double draw = reporter.seconds("BM_HelpPageDraw");
    const double redraw = reporter.seconds("BM_HelpPageRedraw");
    if (draw > 0 && redraw > 0)
        std::printf("help page's first screen painted in the renderer %.2f ms, painted again %.2f ms\n", draw,
                    redraw);
    for (const auto& page : kShownPages) {
        const std::string name = page.name;
        std::printf(
            "%s: main thread's draw of a screen %.2f ms (%.2f wall); painted %.1f ms after the load's "
            "end, %.1f ms after a scroll of a screen, %.1f ms after a jump of three\n",
            page.name, reporter.seconds("BM_WebViewDraw/" + name),
            reporter.realSeconds("BM_WebViewDraw/" + name),
            reporter.realSeconds("BM_WebViewPaintedAfterLoad/" + name),
            reporter.realSeconds("BM_WebViewPaintedAfterScroll/" + name + "/1"),
            reporter.realSeconds("BM_WebViewPaintedAfterScroll/" + name + "/3"));
    }
    // A sanitizer's exit report ends the process without flushing a piped stdout.
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
