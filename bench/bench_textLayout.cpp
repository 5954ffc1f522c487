// Row heights of a table from measured multi-line Chinese text, as a row-height delegate
// computes them, against Pango's own layout of the same texts at the same width. The
// platform's measurement may cost at most 1.5 times Pango's.
//
// And a text of many short lines laid out as a text view lays out a long paste, against Pango
// laying out each of its paragraphs in a layout of its own (one layout of them all costs time
// that grows with the square of their number): at most 1.5 times that too.
//
// And one word of 64 KB, as a message without a blank may be, against Pango laying the same bytes
// out wrapping by character (by word, Pango wraps such a word in time that grows with the square
// of its length): at most 1.5 times that too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/ui/AttributedString.h"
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

// As many short lines as a layout takes, of one to a dozen characters.
const std::string& manyLinesText() {
    static const std::string text = [] {
        const std::string pieces[] = {"好",
                                      "收到",
                                      "明天见",
                                      "a",
                                      "OK 👍",
                                      "面试时间改到周五",
                                      "地址：水贝珠宝城B座",
                                      "谢谢",
                                      "1. 足金项链",
                                      "2. 铂金戒指 Pt950",
                                      "",
                                      "——"};
        std::string out;
        for (size_t i = 0; i < ui::TextLayout::kMaxLines; ++i) {
            if (i) out += "\n";
            out += pieces[(i * 7) % std::size(pieces)];
        }
        return out;
    }();
    return text;
}

void BM_PangoParagraphs(benchmark::State& state) {
    kqx::bench::PangoFloor pango(kFontSize, kWidth);
    const std::string_view text = manyLinesText();
    for (auto _ : state) {
        double total = 0;
        for (size_t from = 0; from <= text.size();) {
            const size_t end = std::min(text.find('\n', from), text.size());
            total += pango.height(text.substr(from, end - from));
            from = end + 1;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ui::TextLayout::kMaxLines));
}
BENCHMARK(BM_PangoParagraphs)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ManyLines(benchmark::State& state) {
    const ui::Font font = ui::Font::systemFont(kFontSize);
    const ui::AttributedString text(manyLinesText());
    for (auto _ : state) {
        const ui::TextLayout layout(text, kWidth, font);
        benchmark::DoNotOptimize(layout.size().height);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ui::TextLayout::kMaxLines));
}
BENCHMARK(BM_ManyLines)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr double kWordWidth = 250;

// 64 KB of one letter.
const std::string& longWord() {
    static const std::string word(ui::TextLayout::kMaxBytes, 'a');
    return word;
}

void BM_PangoWordByCharacter(benchmark::State& state) {
    kqx::bench::PangoFloor pango(kFontSize, kWordWidth);
    pango.wrapByCharacter();
    for (auto _ : state) benchmark::DoNotOptimize(pango.height(longWord()));
    state.SetBytesProcessed(state.iterations() * int64_t(longWord().size()));
}
BENCHMARK(BM_PangoWordByCharacter)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LongWord(benchmark::State& state) {
    const ui::Font font = ui::Font::systemFont(kFontSize);
    const ui::AttributedString text(longWord());
    for (auto _ : state) {
        const ui::TextLayout layout(text, kWordWidth, font);
        benchmark::DoNotOptimize(layout.size().height);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(longWord().size()));
}
BENCHMARK(BM_LongWord)->Repetitions(5)->ReportAggregatesOnly(true);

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
    const double paragraphs = reporter.seconds("BM_PangoParagraphs");
    const double manyLines = reporter.seconds("BM_ManyLines");
    if (paragraphs > 0 && manyLines > 0) {
        std::printf("many lines / Pango per paragraph = %.2f (goal: at most 1.50), %.1f ms for %zu lines\n",
                    manyLines / paragraphs, manyLines / 1e6, ui::TextLayout::kMaxLines);
        kqx::bench::PrintRatioLine("many lines / Pango per paragraph", manyLines / paragraphs, "<=", 1.50);
    }
    const double byCharacter = reporter.seconds("BM_PangoWordByCharacter");
    const double word = reporter.seconds("BM_LongWord");
    if (byCharacter > 0 && word > 0) {
        std::printf("one long word / Pango by character = %.2f (goal: at most 1.50), %.1f ms for %zu bytes\n",
                    word / byCharacter, word / 1e6, longWord().size());
        kqx::bench::PrintRatioLine("one long word / Pango by character", word / byCharacter, "<=", 1.50);
    }
    benchmark::Shutdown();
    return 0;
}
