// The position and the resume results from an answer's text to laid-out rows: mapping 1,000
// positions (or resumes, each with two work and two education entries) into records and
// scrolling the results table through all of them (each row dequeued, filled by the result cell
// and laid out at 375 points), against what no list can avoid: parsing the same JSON and laying
// out the rows' texts with Pango in the same fonts and widths. Each list may cost at most 2 times
// its floor: the ratio of the medians of 9 runs of each in processor time, list and floor taken
// in turn after one of each to warm up, so that a slower stretch of the machine (other work, a
// slower processor for a while) weighs on both alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Talent/KQSearchResumeResultCell.h"
#include "bench/BestTimes.h"
#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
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
        const char* posts[] = {"珠宝销售顾问", "黄金饰品店长",     "钻石鉴定师（持证）", "首饰设计师 3D建模",
                               "门店收银员",   "翡翠玉石采购专员", "珠宝电商运营主管"};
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
        nlohmann::json answer = {{"status", "1"},
                                 {"message", ""},
                                 {"Count", kPositions},
                                 {"userInfo", items},
                                 {"timeFlag", "2026-12-14 09:00:00"}};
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
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        return source.cellForRow(table, indexPath);
    }
};

// One run of the position results: the answer parsed into records, the table scrolled through
// all of them.
void ScrollPositionResults(const std::string& text) {
    {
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
}

void BM_SearchResultsList(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) ScrollPositionResults(text);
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

// Lays out every text of the rows with Pango alone; a width of 0 is one line at its natural width.
double layOutRowTexts(kqx::bench::PangoFloor& floor, const std::vector<std::vector<RowText>>& rows) {
    double total = 0;
    for (const auto& row : rows)
        for (const auto& piece : row)
            total += floor.height(piece.text, piece.size, piece.width > 0 ? piece.width : -1);
    return total;
}

// One run of a floor: the answer parsed, the rows' texts laid out.
void ParseAndLayOut(kqx::bench::PangoFloor& floor, const std::string& text,
                    const std::vector<std::vector<RowText>>& rows) {
    const nlohmann::json answer = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(answer);
    benchmark::DoNotOptimize(layOutRowTexts(floor, rows));
}

void BM_ParseAndPangoFloor(benchmark::State& state) {
    const std::string& text = answerText();
    const auto rows = floorRows();
    kqx::bench::PangoFloor floor(16, kTableWidth);
    for (auto _ : state) ParseAndLayOut(floor, text, rows);
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_ParseAndPangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// --- Resumes

constexpr int kResumes = 1000;

// A resume search's page as the backend answers it, already deciphered: real text lengths, two
// work and two education entries each, no portraits.
const std::string& resumeAnswerText() {
    static const std::string text = [] {
        const char* posts[] = {"珠宝设计师", "黄金饰品销售顾问", "钻石鉴定师", "翡翠雕刻师傅",
                               "珠宝门店店长"};
        const char* names[] = {"林晓雨", "陈嘉豪", "王思琪", "欧阳子轩"};
        const char* towns[] = {"广东省汕头市", "湖南省长沙市", "广西壮族自治区桂林市"};
        const char* areas[] = {"广东省-深圳市", "广东省-广州市", "广东省-深圳市-福田区"};
        const char* years[] = {"1年以下", "1-3年", "3-5年", "5-10年"};
        const char* schools[] = {"高中", "大专", "本科"};
        const char* jobTypes[] = {"全职", "兼职", "实习"};
        const char* intro =
            "五年珠宝零售经验，熟悉黄金、钻石与翡翠的鉴别和保养，擅长大客户维护与门店陈列，"
            "曾带领团队连续两年完成年度销售目标。";
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kResumes; ++i) {
            nlohmann::json work = nlohmann::json::array(), education = nlohmann::json::array();
            for (int k = 0; k < 2; ++k) {
                work.push_back({{"ID", std::to_string(i * 2 + k)},
                                {"ExperienceCompany", "深圳市水贝金辉珠宝首饰有限公司"},
                                {"Position", posts[(i + k) % 5]},
                                {"ExperienceContent", intro},
                                {"StartTime", "2018-03"},
                                {"EndTime", "2021-06"}});
                education.push_back({{"ID", std::to_string(i * 2 + k)},
                                     {"EducationalInstitutions", "广东省轻工职业技术学院"},
                                     {"Specialty", "宝玉石鉴定与加工"},
                                     {"SpecialtyDesc", "宝石学基础、首饰设计、贵金属工艺"},
                                     {"StartTime", "2014-09"},
                                     {"EndTime", "2017-06"}});
            }
            items.push_back(
                {{"UserId", std::to_string(238601 + i)},
                 {"ID", std::to_string(900000 + i)},
                 {"RealName", names[i % 4]},
                 {"Gender", i % 2 == 0 ? "1" : "0"},
                 {"Birthday", "199" + std::to_string(i % 10) + "-05-17"},
                 {"NativeLand", towns[i % 3]},
                 {"Area", areas[i % 3]},
                 {"PostName", posts[i % 5]},
                 {"WorkYears", years[i % 4]},
                 {"EducationalBackground", schools[i % 3]},
                 {"JobType", jobTypes[i % 3]},
                 {"Salary", std::to_string(4000 + i % 5 * 1000) + "-" + std::to_string(6000 + i % 5 * 1000)},
                 {"SelfIntroduction", intro},
                 {"IsSecrecy", i % 3 == 0},
                 {"Phone", "138****0000"},
                 {"headPath", ""},
                 {"workExperienceInfo", work},
                 {"educationInfo", education}});
        }
        nlohmann::json answer = {{"status", "1"},
                                 {"message", ""},
                                 {"Count", kResumes},
                                 {"userInfo", items},
                                 {"timeFlag", "2026-12-14 09:00:00"}};
        return answer.dump();
    }();
    return text;
}

// The resume results table's rows, as the results screen serves them.
class ResumeRows : public ui::TableViewDataSource {
  public:
    KQRecordDataSource<KQReceiveResumeModel, KQSearchResumeResultCell> source{
        {.reuseIdentifier = KQSearchResumeResultCell::kReuseIdentifier,
         .make = [] { return KQSearchResumeResultCell::make(); },
         .bind = [](KQSearchResumeResultCell& cell, const std::shared_ptr<KQReceiveResumeModel>& record,
                    const ui::IndexPath&) { cell.setModel(record); },
         .rowHeight = KQSearchResumeResultCell::kRowHeight}};

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return source.numberOfRows(); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        return source.cellForRow(table, indexPath);
    }
};

void ScrollResumeResults(const std::string& text) {
    {
        auto rows = std::make_shared<ResumeRows>();
        const nlohmann::json answer = nlohmann::json::parse(text);
        KQTakeRecords(rows->source.records, answer["userInfo"], KQPagedList::Placement::Back);

        auto table = std::make_shared<ui::TableView>(ui::Rect::make(0, 0, kTableWidth, kTableHeight));
        table->rowHeight = KQSearchResumeResultCell::kRowHeight;
        table->setDataSource(rows);
        table->reloadData();
        table->layoutIfNeeded();
        int shown = 0;
        for (int top = 0; top < kResumes; ++top) {
            table->setContentOffset({0, top * KQSearchResumeResultCell::kRowHeight});
            table->layoutIfNeeded();
            shown += int(table->visibleCells().size());
        }
        benchmark::DoNotOptimize(shown);
    }
}

void BM_ResumeResultsList(benchmark::State& state) {
    const std::string& text = resumeAnswerText();
    for (auto _ : state) ScrollResumeResults(text);
    state.SetItemsProcessed(state.iterations() * kResumes);
}
BENCHMARK(BM_ResumeResultsList)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The resume cell's texts at 375 points: a 60-point portrait and its margins leave 275 for the
// lines beside it; the four tags are 80 wide in the buttons' 15-point font.
std::vector<std::vector<RowText>> resumeFloorRows() {
    std::vector<std::vector<RowText>> rows;
    const nlohmann::json answer = nlohmann::json::parse(resumeAnswerText());
    for (const auto& record : base::recordsFromJson<KQReceiveResumeModel>(answer["userInfo"])) {
        rows.push_back({{record.PostName.value_or(""), 275, 16},
                        {record.RealName.value_or(""), 80, 14},
                        {record.Gender.value_or("") == "1" ? "男" : "女", 24, 13},
                        {base::text::format("%d岁", Des::age(record.Birthday.value_or(""))), 44, 13},
                        {record.NativeLand.value_or(""), 127, 13},
                        {record.SelfIntroduction.value_or(""), 275, 13},
                        {record.Area.value_or(""), 80, 15},
                        {record.WorkYears.value_or(""), 80, 15},
                        {record.EducationalBackground.value_or(""), 80, 15},
                        {record.FormatSalary().value_or(""), 80, 15}});
    }
    return rows;
}

void BM_ResumeParseAndPangoFloor(benchmark::State& state) {
    const std::string& text = resumeAnswerText();
    const auto rows = resumeFloorRows();
    kqx::bench::PangoFloor floor(16, kTableWidth);
    for (auto _ : state) ParseAndLayOut(floor, text, rows);
    state.SetItemsProcessed(state.iterations() * kResumes);
}
BENCHMARK(BM_ResumeParseAndPangoFloor)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// --- The goals: each list against its floor, in turn

constexpr int kAlternations = 9;

kqx::bench::MedianTimes gTimes;

// One run of list and one of floor to warm up, then kAlternations of each in turn, each run's
// processor time kept under its name.
template <class List, class Floor>
void Alternate(const char* listName, List&& list, const char* floorName, Floor&& floor) {
    list();
    floor();
    for (int n = 0; n < kAlternations; ++n) {
        double start = kqx::bench::processSeconds();
        list();
        gTimes.record(listName, kqx::bench::processSeconds() - start);
        start = kqx::bench::processSeconds();
        floor();
        gTimes.record(floorName, kqx::bench::processSeconds() - start);
    }
}

void BM_PositionsAgainstFloorInTurn(benchmark::State& state) {
    const std::string& text = answerText();
    const auto rows = floorRows();
    kqx::bench::PangoFloor floor(16, kTableWidth);
    for (auto _ : state) {
        Alternate("positions", [&] { ScrollPositionResults(text); }, "positions-floor",
                  [&] { ParseAndLayOut(floor, text, rows); });
    }
}
BENCHMARK(BM_PositionsAgainstFloorInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ResumesAgainstFloorInTurn(benchmark::State& state) {
    const std::string& text = resumeAnswerText();
    const auto rows = resumeFloorRows();
    kqx::bench::PangoFloor floor(16, kTableWidth);
    for (auto _ : state) {
        Alternate("resumes", [&] { ScrollResumeResults(text); }, "resumes-floor",
                  [&] { ParseAndLayOut(floor, text, rows); });
    }
}
BENCHMARK(BM_ResumesAgainstFloorInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double floor = gTimes["positions-floor"];
    const double list = gTimes["positions"];
    if (floor > 0 && list > 0) {
        std::printf(
            "results list / parse and Pango floor = %.2f (goal: at most 2.00), %.1f us per position "
            "(medians of %zu runs of each, in turn)\n",
            list / floor, list * 1e6 / kPositions, gTimes.count("positions"));
        kqx::bench::PrintRatioLine("results list / parse and Pango floor", list / floor, "<=", 2.00);
    }
    const double resumeFloor = gTimes["resumes-floor"];
    const double resumeList = gTimes["resumes"];
    if (resumeFloor > 0 && resumeList > 0) {
        std::printf(
            "resume results list / parse and Pango floor = %.2f (goal: at most 2.00), %.1f us per resume "
            "(medians of %zu runs of each, in turn)\n",
            resumeList / resumeFloor, resumeList * 1e6 / kResumes, gTimes.count("resumes"));
        kqx::bench::PrintRatioLine("resume results list / parse and Pango floor", resumeList / resumeFloor,
                                   "<=", 2.00);
    }
    benchmark::Shutdown();
    return 0;
}
