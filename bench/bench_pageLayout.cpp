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
#include "platform/ui/PageDrawCost.h"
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

// The help page's answer as the app reads it.
std::shared_ptr<const ui::PageDisplayList> helpPageAnswer() {
    ui::PageBuilder builder;
    std::optional<ui::PageAnswer> answer;
    for (const auto& job : helpPageJobs(1)) answer = ui::readPageAnswer(ui::encodePageAnswer(builder.answer(job)));
    return answer && answer->kind == ui::PageAnswer::Kind::kPage ? answer->page : nullptr;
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

// The worst answers the reader accepts: for each kind of work a painter does, a page made of as
// much of it on one screen as the draw budget lets through (found with the reader's own estimate,
// pagedraw::worstScreen), drawn by a painter made for it, its caches cold where the page can make
// them so (characters, sizes and pictures new at each draw). The goal: each within about 50 ms.
struct WorstPage {
    const char* name;
    // The page of count things of the kind; seed varies what makes them new.
    std::function<ui::PageDisplayList(int count, int seed)> make;
};

ui::PageDisplayList screenPage(double height = ScreenSurface::kHeight) {
    ui::PageDisplayList page;
    page.width = kScreenWidth;
    page.height = height;
    return page;
}

// A character of the basic plane in UTF-8.
std::string utf8(uint32_t c) {
    return base::text::fromUtf16(std::u16string(1, char16_t(c)));
}

// A character of any plane in UTF-8.
std::string utf8Of(uint32_t c) {
    if (c < 0x10000) return utf8(c);
    const uint32_t v = c - 0x10000;
    return base::text::fromUtf16(std::u16string{char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))});
}

// People and hands a skin tone may follow: each in each tone is an emoji of its own.
const std::vector<uint32_t>& toneBases() {
    static const std::vector<uint32_t> bases = [] {
        std::vector<uint32_t> b;
        const std::pair<uint32_t, uint32_t> ranges[] = {
            {0x1F466, 0x1F469}, {0x1F44A, 0x1F450}, {0x1F470, 0x1F478}, {0x1F481, 0x1F483}, {0x1F485, 0x1F487},
            {0x1F645, 0x1F647}, {0x1F64B, 0x1F64F}, {0x1F6B4, 0x1F6B6}, {0x1F918, 0x1F91F}, {0x1F930, 0x1F939},
            {0x1F9D1, 0x1F9DD}, {0x270A, 0x270D}, {0x1F442, 0x1F443}, {0x1F446, 0x1F449}};
        for (auto [from, to] : ranges)
            for (uint32_t c = from; c <= to; ++c) b.push_back(c);
        for (uint32_t c : {0x1F385u, 0x1F3C3u, 0x1F3C4u, 0x1F46Eu, 0x1F47Cu, 0x1F4AAu, 0x1F57Au, 0x1F590u, 0x1F595u,
                           0x1F596u, 0x1F6A3u, 0x1F6C0u, 0x1F926u, 0x1F93Du, 0x1F93Eu, 0x1F9B5u, 0x1F9B6u, 0x261Du})
            b.push_back(c);
        return b;
    }();
    return bases;
}

void addItem(ui::PageDisplayList& page, ui::PageItem::Kind kind, size_t index, int32_t clip = -1) {
    page.items.push_back({kind, uint32_t(index), clip});
}

void addRuns(ui::PageDisplayList& page, int count, const std::function<ui::PageTextRun(int)>& runAt) {
    for (int i = 0; i < count; ++i) {
        page.runs.push_back(runAt(i));
        addItem(page, ui::PageItem::Kind::kText, page.runs.size() - 1);
    }
}

// Backgrounds over the whole screen, each as bgAt sets it up.
ui::PageDisplayList screenOfBackgrounds(int count, const std::function<void(ui::PageBackground&, int)>& bgAt) {
    auto page = screenPage();
    for (int i = 0; i < count; ++i) {
        ui::PageBackground bg;
        bg.clip = ui::Rect::make(0, 0, kScreenWidth, ScreenSurface::kHeight);
        bgAt(bg, i);
        page.backgrounds.push_back(bg);
        addItem(page, ui::PageItem::Kind::kBackground, page.backgrounds.size() - 1);
    }
    return page;
}

ui::PageTextRun runOf(std::string text, int size, int i) {
    ui::PageTextRun run;
    run.text = std::move(text);
    run.size = size;
    run.box = ui::Rect::make((i * 37) % 340, (i * 13) % 600, 30, size * 1.2);
    run.baseline = run.box.maxY();
    run.ascent = size;
    return run;
}

ui::PageBorder borderRound(const ui::Rect& box, double width, ui::PageBorder::Style style, double radius) {
    ui::PageBorder border;
    border.box = box;
    for (int i = 0; i < 4; ++i) {
        border.radii.x[i] = border.radii.y[i] = radius;
        border.sides[i] = {width, style, {40, 40, 160, 255}};
    }
    return border;
}

// Borders, each as borderAt makes it.
ui::PageDisplayList pageOfBorders(double height, int count, const std::function<ui::PageBorder(int)>& borderAt) {
    auto page = screenPage(height);
    for (int i = 0; i < count; ++i) {
        page.borders.push_back(borderAt(i));
        addItem(page, ui::PageItem::Kind::kBorder, page.borders.size() - 1);
    }
    return page;
}

const std::vector<WorstPage>& worstPages() {
    using Style = ui::PageBorder::Style;
    const ui::Rect screen = ui::Rect::make(0, 0, kScreenWidth, ScreenSurface::kHeight);
    static const std::vector<WorstPage> pages = {
        {"items", [=](int n, int) {
             auto page = screenPage();
             page.clips = {ui::Rect::make(0.5, 0.5, 300.3, 600.3)};
             for (int i = 0; i < n; ++i) {
                 ui::PageBackground bg;
                 bg.clip = ui::Rect::make((i * 7) % 370 + 0.3, (i * 11) % 660 + 0.3, 3, 3);
                 bg.color = {200, 0, 0, 128};
                 page.backgrounds.push_back(bg);
                 addItem(page, ui::PageItem::Kind::kBackground, page.backgrounds.size() - 1, 0);
             }
             return page;
         }},
        {"one-letter runs", [](int n, int) {
             auto page = screenPage();
             addRuns(page, n, [](int i) { return runOf("a", 12, i); });
             return page;
         }},
        {"characters drawn as boxes of hex digits", [](int n, int) {
             auto page = screenPage();
             std::string text;
             for (int i = 0; i < 1024 / 3; ++i) text += utf8(0xE000);
             addRuns(page, n, [&](int i) { return runOf(text, 12, i); });
             return page;
         }},
        {"long runs of letters", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) {
                 std::string text;
                 for (int j = 0; j < 1024; ++j) text += char('a' + (i * 7 + j * 3 + seed) % 26);
                 return runOf(text, 12, i);
             });
             return page;
         }},
        {"new characters", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) { return runOf(utf8(0x4E00 + uint32_t((seed * n + i) % 20'000)), 16, i); });
             return page;
         }},
        {"new characters of the largest size", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) { return runOf(utf8(0x4E00 + uint32_t((seed * n + i) % 20'000)), 400, i); });
             return page;
         }},
        {"new sizes", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) { return runOf("a", 1 + (seed * n + i) % 400, i); });
             return page;
         }},
        {"new families, weights and styles", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) {
                 const int bucket = (seed * n + i) % 80;
                 auto run = runOf("a", 12, i);
                 run.family = ui::PageFontFamily(bucket / 20);
                 run.weight = (bucket / 2 % 10 + 1) * 100;
                 run.italic = bucket % 2;
                 return run;
             });
             return page;
         }},
        {"translucent rounded backgrounds", [](int n, int) {
             return screenOfBackgrounds(n, [](ui::PageBackground& bg, int) {
                 for (int c = 0; c < 4; ++c) bg.radii.x[c] = bg.radii.y[c] = 30;
                 bg.color = {0, 0, 200, 20};
             });
         }},
        {"opaque backgrounds", [](int n, int) {
             return screenOfBackgrounds(n, [](ui::PageBackground& bg, int i) { bg.color = {uint8_t(i), 0, 200, 255}; });
         }},
        {"pictures tiled small", [](int n, int seed) {
             return screenOfBackgrounds(n, [&](ui::PageBackground& bg, int i) {
                 bg.picture = "p" + std::to_string((seed * n + i) % 64);
                 bg.tile = {3.3 + i % 7, 2.9 + i % 5};
                 bg.repeat = ui::PageBackground::Repeat::kRepeat;
             });
         }},
        {"pictures scaled by almost two", [](int n, int) {
             return screenOfBackgrounds(n, [](ui::PageBackground& bg, int i) {
                 bg.color = {0, 0, 0, 0};
                 bg.picture = "p" + std::to_string(i % 64);
                 bg.tile = {1024 / 2 / 1.9, 1024 / 2 / 1.7};
                 bg.origin = {-7.5, -3.25};
                 bg.repeat = ui::PageBackground::Repeat::kRepeat;
             });
         }},
        {"dotted borders", [=](int n, int) {
             return pageOfBorders(ScreenSurface::kHeight, n, [&](int i) {
                 return borderRound(screen.insetBy(i % 150, 0), 1, Style::kDotted, 0);
             });
         }},
        {"wide dotted borders", [=](int n, int) {
             return pageOfBorders(ScreenSurface::kHeight, n,
                                  [&](int) { return borderRound(screen.insetBy(-30, -30), 60, Style::kDotted, 0); });
         }},
        {"dashed rounded borders", [=](int n, int) {
             return pageOfBorders(ScreenSurface::kHeight, n, [&](int i) {
                 return borderRound(screen.insetBy(i % 100, i % 100), 2, Style::kDashed, 180);
             });
         }},
        {"solid borders round huge ellipses", [](int n, int) {
             return pageOfBorders(4'000'000, n, [](int i) {
                 return borderRound(ui::Rect::make(-i * 13.0, 0, 4'000'000, 4'000'000), 3, Style::kSolid, 2'000'000);
             });
         }},
        {"discs and circles", [=](int n, int) {
             auto page = screenPage();
             for (int i = 0; i < n; ++i)
                 page.markers.push_back({screen.insetBy(i % 50, i % 70),
                                         i % 2 ? ui::PageListMarker::Kind::kDisc : ui::PageListMarker::Kind::kCircle,
                                         {0, 100, 0, 120}, ""});
             for (size_t i = 0; i < page.markers.size(); ++i) addItem(page, ui::PageItem::Kind::kMarker, i);
             return page;
         }},
        {"new emoji", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n,
                     [&](int i) { return runOf(utf8Of(0x1F300 + uint32_t((seed * n + i) % 700)), 16 + seed, i); });
             return page;
         }},
        {"new emoji of people in skin tones", [](int n, int seed) {
             auto page = screenPage();
             addRuns(page, n, [&](int i) {
                 const auto& bases = toneBases();
                 const int k = seed * n + i;
                 return runOf(utf8Of(bases[size_t(k / 5) % bases.size()]) + utf8Of(0x1F3FB + uint32_t(k % 5)),
                              40 + seed, i);
             });
             return page;
         }},
        {"decorated runs", [](int n, int) {
             auto page = screenPage();
             addRuns(page, n, [](int i) {
                 auto run = runOf("", 40, i);
                 run.box = ui::Rect::make(0, (i * 3) % 660, kScreenWidth, 50);
                 run.decoration = ui::PageTextRun::kUnderline | ui::PageTextRun::kLineThrough | ui::PageTextRun::kOverline;
                 run.color = {0, 0, 0, 100};
                 return run;
             });
             return page;
         }},
    };
    return pages;
}

// The most things of the kind the budget lets on one screen.
int mostWithinBudget(const WorstPage& kind, int seed) {
    int low = 0, high = 1;
    while (high < 4'000'000 && ui::pagedraw::withinBudget(kind.make(high, seed))) low = high, high *= 2;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (ui::pagedraw::withinBudget(kind.make(middle, seed)) ? low : high) = middle;
    }
    return low;
}

// Pictures of 1024 x 1024 pixels, a new one for each address the first time it is asked for.
std::shared_ptr<const ui::Image> benchPicture(const std::string& address) {
    static std::map<std::string, std::shared_ptr<const ui::Image>> made;
    auto& picture = made[address];
    if (!picture) {
        std::vector<uint32_t> pixels(1024 * 1024);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
        picture = ui::Image::fromPixels(1024, 1024, std::move(pixels), 2);
    }
    return picture;
}

// The processor time of the calling thread, in milliseconds.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_WorstAnswerDraw(benchmark::State& state) {
    const WorstPage& kind = worstPages()[size_t(state.range(0))];
    state.SetLabel(kind.name);
    int seed = 0, count = 0;
    double estimate = 0, slowest = 0, slowestWall = 0;
    ScreenSurface screen;
    for (auto _ : state) {
        state.PauseTiming();
        count = mostWithinBudget(kind, ++seed);
        auto page = std::make_shared<const ui::PageDisplayList>(kind.make(count, seed));
        // The pictures have come before the draw.
        for (const auto& bg : page->backgrounds)
            if (!bg.picture.empty()) static_cast<void>(benchPicture(bg.picture));
        const auto worst = ui::pagedraw::worstScreen(*page);
        estimate = std::max(estimate, worst.cost / 1e6);
        auto painter = std::make_unique<ui::PagePainter>(page);
        const double start = threadMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        state.ResumeTiming();
        screen.draw(*painter, worst.top, benchPicture);
        state.PauseTiming();
        slowest = std::max(slowest, threadMilliseconds() - start);
        slowestWall = std::max(
            slowestWall, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
        painter.reset();
        state.ResumeTiming();
    }
    state.counters["count"] = count;
    state.counters["estimate_ms"] = estimate;
    state.counters["slowest_ms"] = slowest;
    state.counters["slowest_wall_ms"] = slowestWall;
}
BENCHMARK(BM_WorstAnswerDraw)
    ->DenseRange(0, 19)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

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
    // The app has drawn its own text before any page: so has this process.
    {
        auto page = std::make_shared<ui::PageDisplayList>(screenPage());
        addRuns(*page, 1, [](int i) { return runOf("字a" + utf8Of(0x1F600), 15, i); });
        ScreenSurface().draw(ui::PagePainter(page));
    }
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
