// The position results from an answer's text to laid-out rows: mapping 1,000 positions into
// records and scrolling the results table through all of them (each row dequeued, filled by
// the result cell and laid out), against what no list can
// avoid: parsing the same JSON and laying out the rows' texts with Pango in the same fonts and
// widths. The list may cost at most 2 times that floor.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "bench/RatioReporter.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kPositions = 1000;
constexpr double kTableWidth = 375;
// The results table under the navigation bar and the filter bar of a 667-point screen.
constexpr double kTableHeight = 667 - 64 - 44;

// A first page as the backend answers it, already deciphered. No logos: no image traffic.
const std::string& answerText() {
    static const std::string text = [] {
        const char* posts[] = {"珠宝销售顾问", "黄金饰品店长", "钻石鉴定师（持证）", "首饰设计师 3D建模",
                               "门店收银员", "翡翠玉石采购专员", "珠宝电商运营主管"};
        const char* companies[] = {"深圳金辉珠宝有限公司", "广州周大珠宝首饰连锁有限公司",
                                   "深圳市水贝翠玉坊珠宝设计工作室"};
        const char* pays[] = {"4000-6000元/月", "150-200元/天", "25-40元/小时", "面议", "8000-12000元/月"};
        const char* areas[] = {"广东-深圳 罗湖区", "广东-广州 番禺区", "广东-深圳 福田区"};
        const char* experience[] = {"", "1-3年", "3-5年", "不限"};
        const char* education[] = {"", "高中", "大专", "本科"};
        const char* jobTypes[] = {"全职", "兼职", "实习"};
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kPositions; ++i) {
            items.push_back({{"ID", std::to_string(700000 + i)},
                             {"PostName", posts[i % 7]},
                             {"CompanyName", companies[i % 3]},
                             {"FromCompanyId", std::to_string(561207 + i % 3)},
                             {"Payroll", pays[i % 5]},
                             {"Area", areas[i % 3]},
                             {"ExperienceYear", experience[i % 4]},
                             {"AcademicRequirements", education[i % 4]},
                             {"JobType", jobTypes[i % 3]},
                             {"CreateDateTime", "2026-12-" + std::to_string(10 + i % 4) + " 09:30:00"},
                             {"DisplayTag", i % 2 == 0 ? "认证企业" : ""},
                             {"Welfare", "五险一金,包住,年终奖"},
                             {"distance", i % 5 == 0 ? nlohmann::json(0.35 + i * 0.01) : nlohmann::json("")},
                             {"Longitude", "114.133697"},
                             {"Latitude", "22.550655"},
                             {"CompanyUrl", ""},
                             {"IsCollect", "0"},
                             {"Hiring", 1 + i % 5}});
        }
        nlohmann::json answer = {{"status", "1"},  {"message", ""},          {"Count", kPositions},
                                 {"userInfo", items}, {"timeFlag", "2026-12-14 09:00:00"}};
        return answer.dump();
    }();
    return text;
}

// The results table's rows, as the results screen serves them: the record data source, each
// row's tick bound with its record.
class Rows : public ui::TableViewDataSource {
  public:
    KQRecordDataSource<KQSearResultModel, KQSearchResultCell> source{
        {.reuseIdentifier = KQSearchResultCell::kReuseIdentifier,
         .make = [] { return KQSearchResultCell::make(); },
         .bind =
             [](KQSearchResultCell& cell, const std::shared_ptr<KQSearResultModel>& item,
                const ui::IndexPath& indexPath) {
                 cell.selectedBtn()->setHidden(false);
                 cell.selectedBtn()->setTag(indexPath.row);
                 cell.setModel(item);
                 cell.selectedBtn()->setSelected(item->IsSelected);
             },
         .rowHeight = KQSearchResultCell::kRowHeight}};

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return source.numberOfRows(); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& indexPath) override {
        return source.cellForRow(table, indexPath);
    }
};

void BM_SearchResultsList(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        auto rows = std::make_shared<Rows>();
        const nlohmann::json answer = nlohmann::json::parse(text);
        KQTakeRecords(rows->source.records, answer["userInfo"], KQPagedList::Placement::Back);

        auto table = std::make_shared<ui::TableView>(ui::Rect::make(0, 0, kTableWidth, kTableHeight));
        table->rowHeight = KQSearchResultCell::kRowHeight;
        KQSearchResultCell::registerWithTable(*table);
        table->setDataSource(rows);
        table->reloadData();
        table->layoutIfNeeded();
        // One row further at every step: the row coming into view is dequeued, filled and laid out
        // (its tags and company name measured, as the cell places them by their widths).
        int shown = 0;
        for (int top = 0; top < kPositions; ++top) {
            table->setContentOffset({0, top * KQSearchResultCell::kRowHeight});
            table->layoutIfNeeded();
            shown += int(table->visibleCells().size());
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_SearchResultsList)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The texts of one row as the cell shows them, with the width each gets and its font size.
struct RowText {
    std::string text;
    double width;  // 0: one line at its natural width
    double size;
};

// The floor's rows: the same texts the cell shows, worked out before the clock runs.
std::vector<std::vector<RowText>> floorRows() {
    std::vector<std::vector<RowText>> rows;
    const nlohmann::json answer = nlohmann::json::parse(answerText());
    for (const auto& item : base::recordsFromJson<KQSearResultModel>(answer["userInfo"])) {
        // The cell's widths at 375 points with the tick shown: name 165, date and salary 90, distance 70.
        rows.push_back({{item.PostName.value_or(""), 165, 16},
                        {item.CompanyName.value_or(""), 0, 13},
                        {KQSearchResultCell::createDateText(item.CreateDateTime), 90, 12},
                        {item.FormatPayroll().value_or(""), 90, 14},
                        {KQSearchResultCell::distanceText(item.distance), 70, 12},
                        {KQSearchResultCell::cityText(item.getArea()), 0, 11},
                        {item.ExperienceYear.value_or("不限"), 0, 11},
                        {item.AcademicRequirements.value_or("不限"), 0, 11},
                        {item.JobType.value_or(""), 0, 11}});
    }
    return rows;
}

void BM_ParseAndPangoFloor(benchmark::State& state) {
    const std::string& text = answerText();
    const auto rows = floorRows();
    PangoFontMap* map = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei");
    PangoLayout* layout = pango_layout_new(context);
    for (auto _ : state) {
        const nlohmann::json answer = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(answer);
        double total = 0;
        for (const auto& row : rows) {
            for (const auto& piece : row) {
                pango_font_description_set_absolute_size(font, piece.size * PANGO_SCALE);
                pango_layout_set_font_description(layout, font);
                pango_layout_set_width(layout, piece.width > 0 ? int(piece.width * PANGO_SCALE) : -1);
                pango_layout_set_text(layout, piece.text.data(), int(piece.text.size()));
                PangoRectangle logical;
                pango_layout_get_extents(layout, nullptr, &logical);
                total += double(logical.width) / PANGO_SCALE;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_ParseAndPangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.seconds("BM_ParseAndPangoFloor");
    const double list = reporter.seconds("BM_SearchResultsList");
    if (floor > 0 && list > 0) {
        std::printf("results list / parse and Pango floor = %.2f (goal: at most 2.00), %.1f us per position\n",
                    list / floor, list * 1000.0 / kPositions);
    }
    benchmark::Shutdown();
    return 0;
}
