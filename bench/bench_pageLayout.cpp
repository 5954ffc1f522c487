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
// process.
//
// What the app's main thread then spends drawing it (no goal): the help page's first screen
// (375 x 667 points at scale 2) drawn by the painter made for the answer, as when the page
// arrives (its runs shaped), and drawn again by that painter, as at a redraw. And the worst
// answers the reader accepts, one for each kind of work a draw does (BM_WorstAnswerDraw): each
// should draw its worst screen within about 50 ms; the slowest of five draws is printed beside.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/base/LeakSuppressions.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageBuilder.h"
#include "platform/ui/PagePainter.h"
#include "platform/ui/PageRenderer.h"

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
    void draw(const ui::PagePainter& painter, double top = 0, const ui::PagePainter::Pictures& pictures = nullptr) {
        ui::Canvas canvas(cr_);
        canvas.save();
        canvas.fillRect(ui::Rect::make(0, 0, kScreenWidth, kHeight), ui::Color::rgb(1, 1, 1));
        canvas.translate(0, -top);
        painter.draw(canvas, ui::Rect::make(0, top, kScreenWidth, kHeight), pictures);
        canvas.restore();
        cairo_surface_flush(surface_);
    }

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A painter made for the answer draws the first screen, as when the page arrives.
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

// The painter kept draws it again.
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

}  // namespace

int main(int argc, char** argv) {
    // The renderers' answers come on the main queue of this thread.
    base::RunLoop::main();
    benchmark::Initialize(&argc, argv);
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
        std::printf("help page's first screen drawn on arrival %.2f ms, drawn again %.2f ms\n", draw, redraw);
    // A sanitizer's exit report ends the process without flushing a piped stdout.
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
