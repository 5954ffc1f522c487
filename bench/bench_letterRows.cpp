// The recruiter letters' row heights: 1,000 letter rows measured through the table's height
// cache (the template cell filled, laid out at 375 points, its texts measured; plus the 30-point
// margin), against what no measuring can avoid: Pango laying out the same texts at the labels'
// widths and sizes. The first pass may cost at most 1.5 times that floor; asking again for the
// same rows, answered from the cache, at most 0.05 of the first pass.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Resume/KQManagerMailCell.h"
#include "Classes/Resume/KQManagerMailModel.h"
#include "Classes/Resume/KQXManagerMailController.h"
#include "bench/RatioReporter.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kLetters = 1000;
constexpr double kTableWidth = 375;
// The letter cell's labels at 375 points: company 225 wide in 15 points, date 120 in 12, the
// salutation and the letter 345 in 14, wrapping.
constexpr double kCompanyWidth = 225;
constexpr double kTimeWidth = 120;
constexpr double kTextWidth = 345;

// The letters are built on the first call and kept for the whole run, so the table passes and the
// Pango floor work on the same models and a ratio between them compares equal texts.
const std::vector<std::shared_ptr<KQManagerMailModel>>& letters() {
    static const auto all = [] {
        const char* companies[] = {"深圳金辉珠宝有限公司", "广州番禺铂雅首饰厂", "上海瑞玉翡翠工作室"};
        const char* posts[] = {"珠宝鉴定师", "首饰设计师（3D建模方向）", "门店店长", "翡翠玉石采购专员"};
        const char* addresses[] = {"广东省深圳市罗湖区水贝珠宝产业园B座8楼",
                                   "广东省广州市番禺区沙湾镇珠宝产业园3栋二楼人事部，请从南门进入园区后右转",
                                   "上海市黄浦区福佑路168号2楼"};
        std::vector<std::shared_ptr<KQManagerMailModel>> made;
        // Company and address share i % 3 and so stay paired, while the other fields cycle with
        // other periods and the phone number differs in each letter. Letter 7 gets company 1, post
        // 3, the name for odd numbers, creation day 13, interview day 17 and a phone number ending
        // in 1007.
        for (int i = 0; i < kLetters; ++i) {
            auto letter = std::make_shared<KQManagerMailModel>();
            letter->CompanyName = companies[i % 3];
            letter->CreateDateTime = "2026-12-" + std::to_string(10 + i % 4) + " 09:05";
            letter->UserName = i % 2 ? "林晓雨" : "陈思远";
            letter->PostName = posts[i % 4];
            letter->InterviewTime = "2026-12-" + std::to_string(15 + i % 5) + " 14:30";
            letter->PostPhone = "0755-8234" + std::to_string(1000 + i);
            letter->Address = addresses[i % 3];
            made.push_back(std::move(letter));
        }
        return made;
    }();
    return all;
}

// Each call gives a new table with no heights cached yet. The cell is registered here because
// measureAll asks for heights by its reuse identifier.
std::shared_ptr<ui::TableView> letterTable() {
    auto table = std::make_shared<ui::TableView>(ui::Rect::make(0, 0, kTableWidth, 603));
    table->estimatedRowHeight = KQXManagerMailController::kEstimatedRowHeight;
    KQManagerMailCell::registerWithTable(*table);
    return table;
}

// Every row's height as the letters screen asks for it.
double measureAll(ui::TableView& table) {
    const auto& all = letters();
    double total = 0;
    for (int row = 0; row < kLetters; ++row) {
        // The margin is added outside the table's answer, so it counts in both passes and is not
        // part of the height the table returns.
        total += table.heightForCellWithIdentifier(
                     KQManagerMailCell::kReuseIdentifier, {0, row},
                     [&](ui::TableViewCell& cell) {
                         // The cast is unchecked: it relies on the identifier being registered for
                         // KQManagerMailCell, as letterTable does.
                         static_cast<KQManagerMailCell&>(cell).setModel(all[static_cast<size_t>(row)]);
                     }) +
                 KQXManagerMailController::kMargin;
    }
    return total;
}

// A table used twice would answer from its cache, so each iteration takes a new one, made while
// the clock is paused.
void BM_LetterRowsFirstPass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto table = letterTable();
        state.ResumeTiming();
        benchmark::DoNotOptimize(measureAll(*table));
    }
    state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_LetterRowsFirstPass)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_LetterRowsSecondPass(benchmark::State& state) {
    auto table = letterTable();
    // This untimed pass fills the cache. Without it the first timed iteration would include the
    // full measuring and raise the second pass's time.
    measureAll(*table);
    for (auto _ : state) benchmark::DoNotOptimize(measureAll(*table));
    state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_LetterRowsSecondPass)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The text of one label with its layout width and font size; a letter makes four of these.
struct Piece {
    std::string text;
    double width;  // wrapping width; 0: one line
    double size;
};

void BM_PangoFloor(benchmark::State& state) {
    // The texts are composed before the timed loop, so the floor holds layout work alone: 4,000
    // layouts an iteration for 1,000 letters.
    std::vector<std::vector<Piece>> rows;
    for (const auto& letter : letters()) {
        rows.push_back({{letter->CompanyName.value_or(""), kCompanyWidth, 15},
                        {letter->CreateDateTime.value_or(""), kTimeWidth, 12},
                        {KQManagerMailCell::salutation(*letter), kTextWidth, 14},
                        {KQManagerMailCell::letterText(*letter), kTextWidth, 14}});
    }
    // A font map of its own keeps the resolution set below away from Pango's shared default map.
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
    PangoLayout* layout = pango_layout_new(context);
    // Lines break between words where possible and inside a word when it is wider than the label.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    for (auto _ : state) {
        double total = 0;
        for (const auto& row : rows) {
            for (const auto& piece : row) {
                pango_font_description_set_absolute_size(font, piece.size * PANGO_SCALE);
                // The layout keeps its own copy of the description, so changing the size in font
                // has no effect until it is handed over again.
                pango_layout_set_font_description(layout, font);
                // Pango counts in units of 1/PANGO_SCALE, with PANGO_SCALE at 1024: a width of 345
                // is passed as 353280.
                pango_layout_set_width(layout, int(piece.width * PANGO_SCALE));
                pango_layout_set_text(layout, piece.text.data(), int(piece.text.size()));
                PangoRectangle logical;
                // Pango lays text out lazily, so this query is what makes it do the work; without
                // it the loop would time little more than setters.
                pango_layout_get_extents(layout, nullptr, &logical);
                total += double(logical.height) / PANGO_SCALE;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kLetters);
    g_object_unref(layout);
    // A font description is not a GObject and has its own free function, unlike the three objects
    // released with g_object_unref.
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_PangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The times are looked up by benchmark function name, so renaming a function means changing
    // its string here, and they exist only after the run.
    const double floor = reporter.seconds("BM_PangoFloor");
    const double first = reporter.seconds("BM_LetterRowsFirstPass");
    const double second = reporter.seconds("BM_LetterRowsSecondPass");
    // Both values serve as divisors below. With a floor of 20 ms, a first pass of 28 ms and a
    // second of 0.7 ms, the ratios are 1.40 and 0.025, both within their goals.
    if (floor > 0 && first > 0) {
        std::printf("letter rows, first pass / Pango floor = %.2f (goal: at most 1.50)\n", first / floor);
        kqx::bench::PrintRatioLine("letter rows first pass / Pango floor", first / floor, "<=", 1.50);
        std::printf("letter rows, second pass / first pass = %.3f (goal: at most 0.05)\n", second / first);
        kqx::bench::PrintRatioLine("letter rows second / first pass", second / first, "<=", 0.05);
        // A sanitizer's exit report ends the process without flushing a piped stdout.
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
