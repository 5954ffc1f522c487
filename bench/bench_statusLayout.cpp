// The community's statuses from an answer's text to row heights: mapping 1,000 statuses into
// records (styling their texts: mentions, tag words, link markers, likers lines, comments) and
// laying each out with KQStatusFrame, against what no list can avoid: parsing the same JSON and
// laying out the same display texts with Pango in the same fonts and widths. The layout may
// cost at most 2 times that floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/base/RecordMapper.h"

namespace {

// Both benchmarks start from one generated page of this many statuses: one maps it into records
// and lays out a frame for each, the other parses it and measures the display texts taken from the
// same records. The count sizes the page, the items processed and the time per status that main
// prints.
constexpr int kStatuses = 1000;
constexpr double kScreenWidth = 375;
// 375 - 69 = 306 points. Only the floor uses the two widths: KQStatusFrame is handed a status and
// no width, so a change here moves the floor and leaves the layout as it was.
constexpr double kTextWidth = kScreenWidth - 69;

// One index picks both name and number, so a name keeps its number: 9 % 7 = 2 gives "@李四(238516)".
// The index must not be negative.
std::string mention(int i) {
    const char* names[] = {"林晓雨", "金辉珠宝", "李四", "张敏", "王芳", "陈一鸣", "铂雅首饰"};
    return "@" + std::string(names[i % 7]) + "(" + std::to_string(238514 + i % 7) + ")";
}

// A page of statuses as the backend answers it, already deciphered.
const std::string& answerText() {
    // Built on the first call and kept. The benchmarks call this ahead of their timed loops, so
    // building the page is not measured.
    static const std::string text = [] {
        const char* lines[] = {"今天终于拿到offer啦，感谢大家的帮助！",
                               "新款 #古法黄金# 手镯上架，欢迎到店选购。",
                               "周末门店有活动，黄金饰品工费全免，",
                               "分享一个鉴别翡翠的小技巧：看颜色、看种水、看工艺。",
                               "招聘起版师傅，待遇从优，包食宿 #招聘#",
                               "👩‍👩‍👧‍👦全家福，谢谢师傅帮我们挑的对戒"};
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kStatuses; ++i) {
            std::string content;
            for (int line = 0; line <= i % 6; ++line) {
                content += lines[(i + line) % 6];
                if (line % 2 == 0) content += mention(i + line) + ":";
            }
            if (i % 4 == 0) content += "\u3000[ https://www.example.com/status/" + std::to_string(i) + " ]";
            nlohmann::json pictures = nlohmann::json::array();
            // None to nine pictures, cycling through four file names.
            for (int p = 0; p < i % 10; ++p)
                pictures.push_back("http://127.0.0.1/photos/ring_0" + std::to_string(p % 4 + 1) + ".jpg");
            nlohmann::json likers = nlohmann::json::array(), reposters = nlohmann::json::array();
            // At most four likers and two reposters, so the seven names never repeat within a
            // list.
            for (int l = 0; l < i % 5; ++l) likers.push_back(mention(i + l));
            for (int r = 0; r < i % 3; ++r) reposters.push_back(mention(i + r + 2));
            nlohmann::json comments = nlohmann::json::array();
            // At most five comments, fewer than the ten IDs set aside for each status, so IDs stay
            // unique: status 11 has 110 to 114.
            for (int c = 0; c < i % 6; ++c)
                comments.push_back({{"ID", i * 10 + c},
                                    {"Content", mention(i + c) + ":" + lines[(i + c) % 6]},
                                    {"CreateDateTime", "2026-12-14 09:30:00"}});
            const bool repost = i % 3 == 0;
            nlohmann::json repostPictures = nlohmann::json::array();
            // Only every sixth status has repost pictures, as it must divide by both 3 and 2;
            // elsewhere the array stays empty.
            if (repost && i % 2 == 0)
                repostPictures = {"http://127.0.0.1/photos/ear_01.jpg", "http://127.0.0.1/photos/ear_02.jpg"};
            items.push_back(
                {{"ID", std::to_string(9000 + i)},
                 {"UserId", std::to_string(238514 + i % 7)},
                 {"UserName", "用户" + std::to_string(i % 7)},
                 {"UserHeadPath", ""},
                 {"LevelId", "3"},
                 {"LevelName", "银匠学徒"},
                 {"CreateDateTime", "2026-12-14 09:00:00"},
                 {"DynamicConyent", content},
                 {"DynamicPic", pictures},
                 {"ForwardingDynamicConyent", repost ? mention(i + 3) + ":" + lines[(i + 2) % 6] : ""},
                 {"ForwardingDynamicPic", repostPictures},
                 {"ForwardingCount", reposters.size() + i % 4},
                 {"TopCount", likers.size() + i % 7},
                 {"IsWatch", "False"},
                 {"ReviewCount", comments.size() + i % 3},
                 {"CollectDynamiclist", reposters},
                 {"WatchTopDynamiclist", likers},
                 {"TOPReviewList", comments},
                 {"IsAttention", "1"},
                 {"SourceDynamicId", std::to_string(9000 + i)},
                 {"DynamicType", std::to_string(1 + i % 5)}});
        }
        nlohmann::json answer = {
            {"status", "1"}, {"message", ""}, {"userInfo", items}, {"timeFlag", "2026-12-14 09:00:00"}};
        return answer.dump();
    }();
    return text;
}

void BM_StatusLayout(benchmark::State& state) {
    const std::string& text = answerText();
    for (auto _ : state) {
        const nlohmann::json answer = nlohmann::json::parse(text);
        std::vector<KQStatusFrame> frames;
        // Room for all the frames at once, so that growing the vector does not add moves to the
        // measured time.
        frames.reserve(kStatuses);
        double height = 0;
        for (auto& status : base::recordsFromJson<KQStatusModel>(answer["userInfo"])) {
            // Each record is moved into its shared pointer, which spares copying its texts; the
            // emptied element is not read again. The height is read only after setStatus.
            frames.emplace_back().setStatus(std::make_shared<KQStatusModel>(std::move(status)));
            height += frames.back().cellHeight;
        }
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations() * kStatuses);
}
BENCHMARK(BM_StatusLayout)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

struct ShownText {
    std::string text;
    double width;
    double size;
};

// The floor's texts: what each row shows, worked out before the clock runs.
std::vector<ShownText> floorTexts() {
    std::vector<ShownText> texts;
    const nlohmann::json answer = nlohmann::json::parse(answerText());
    for (const auto& status : base::recordsFromJson<KQStatusModel>(answer["userInfo"])) {
        texts.push_back({status.attributedText.string(), kTextWidth, 15});
        // Texts a status lacks are left out, so the floor is not charged for them.
        if (!status.retweetedAttributedText.empty())
            texts.push_back({status.retweetedAttributedText.string(), kTextWidth, 15});
        if (status.zhuanfaAttributedText)
            texts.push_back({status.zhuanfaAttributedText->string(), kScreenWidth, 13});
        if (status.zanAttributedText) texts.push_back({status.zanAttributedText->string(), kScreenWidth, 13});
        for (const auto& comment : status.commentReply) texts.push_back({comment.string(), kTextWidth, 13});
    }
    return texts;
}

void BM_ParseAndPangoFloor(benchmark::State& state) {
    const std::string& text = answerText();
    const auto texts = floorTexts();
    // These defaults do not decide the result: each height call below passes its own size and
    // width.
    kqx::bench::PangoFloor pango(13, kTextWidth);
    for (auto _ : state) {
        const nlohmann::json answer = nlohmann::json::parse(text);
        // Parsing is part of the floor but mapping into records is not, so styling the texts
        // weighs on the layout's side alone.
        benchmark::DoNotOptimize(answer);
        double total = 0;
        for (const auto& shown : texts) total += pango.height(shown.text, shown.size, shown.width);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStatuses);
}
// main looks both results up by function name, so a rename must be made there too.
BENCHMARK(BM_ParseAndPangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.seconds("BM_ParseAndPangoFloor");
    const double layout = reporter.seconds("BM_StatusLayout");
    // Both times must be above zero, which also keeps the division valid.
    if (floor > 0 && layout > 0) {
        // The times count in the milliseconds set at registration, despite the method's name: 50
        // ms * 1000 / 1000 statuses is 50 us each. Another unit there needs another factor here.
        std::printf("status layout / parse and Pango floor = %.2f (goal: at most 2.00), %.1f us per status\n",
                    layout / floor, layout * 1000.0 / kStatuses);
        kqx::bench::PrintRatioLine("status layout / parse and Pango floor", layout / floor, "<=", 2.00);
    }
    benchmark::Shutdown();
    return 0;
}
