// The web view's page layout: the largest page of the sandbox's web folder, with the shared
// style sheet it links, laid out at the screen's width by a freshly parsed document each time
// (no text measured before), against Pango alone laying out the page's text at the page's
// text width in its body size. The goal: at most 5 times that floor. Parsing the page and
// its style sheet comes on top; its cost is printed beside, without a goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/ui/HtmlDocument.h"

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

}  // namespace

int main(int argc, char** argv) {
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
        // A sanitizer's exit report ends the process without flushing a piped stdout.
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
