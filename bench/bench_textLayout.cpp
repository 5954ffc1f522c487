// Row heights of a table from measured multi-line Chinese text, as a row-height delegate
// computes them, against Pango's own layout of the same texts at the same width. The
// platform's measurement may cost at most 1.5 times Pango's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int kRows = 1000;
constexpr double kWidth = 355;
constexpr double kFontSize = 15;

const std::vector<std::string>& rowTexts() {
    static const std::vector<std::string> texts = [] {
        const std::vector<std::string> pieces = {"诚聘珠宝销售顾问，负责门店日常销售与客户维护。", "熟悉黄金、铂金及钻石饰品者优先，",
                                                 "有良好的沟通能力和团队精神。", "公司提供完善的培训体系与晋升通道，",
                                                 "月薪四千至六千元，另有销售提成。", "工作地点：深圳市罗湖区水贝珠宝城。"};
        std::vector<std::string> out;
        for (int i = 0; i < kRows; ++i) {
            std::string text;
            for (int k = 0; k <= i % 6; ++k) text += pieces[(i + k) % pieces.size()];
            text += " #" + std::to_string(i);
            out.push_back(text);
        }
        return out;
    }();
    return texts;
}

void BM_PangoLayout(benchmark::State& state) {
    kqx::bench::PangoFloor pango(kFontSize, kWidth);
    for (auto _ : state) {
        double total = 0;
        for (const auto& text : rowTexts()) total += pango.height(text) + 20;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PangoLayout)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RowHeights(benchmark::State& state) {
    const ui::Font font = ui::Font::systemFont(kFontSize);
    for (auto _ : state) {
        double total = 0;
        for (const auto& text : rowTexts())
            total += ui::boundingSize(text, font, {kWidth, 10000}).height + 20;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowHeights)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pango = reporter.seconds("BM_PangoLayout");
    const double rows = reporter.seconds("BM_RowHeights");
    if (pango > 0 && rows > 0) {
        std::printf("row heights / Pango layout = %.2f per row (goal: at most 1.50), %.1f us per row\n",
                    rows / pango, rows / kRows / 1000.0);
        kqx::bench::PrintRatioLine("row heights / Pango layout", rows / pango, "<=", 1.50);
    }
    benchmark::Shutdown();
    return 0;
}
