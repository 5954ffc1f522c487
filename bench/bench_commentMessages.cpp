// The comment messages from a page's records to row heights: mapping 1,000 comment messages of
// two texts into records (styling both: mention names, full-width colons) and framing each with
// KQSkipCommentFrame, against Pango's own layout of the same display texts at the same width
// (W - 24) and font. The framing may cost at most 1.5 times that; reading every row's height
// for a reload at most 0.05 of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "platform/base/RecordMapper.h"

namespace {

constexpr int kMessages = 1000;
constexpr double kScreenWidth = 375;
constexpr double kTextWidth = kScreenWidth - 24;

// Name and id are taken at the same index, so each name keeps its own id: mention(9) reads entry 9
// % 7 = 2 and gives "@李四(880101)". The index must not be negative.
std::string mention(int i) {
    const char* names[] = {"林晓雨", "金辉珠宝", "李四", "赵雅", "王芳", "陈一鸣", "铂雅首饰"};
    const char* ids[] = {"238514", "561207", "880101", "20150318", "880103", "880104", "562310"};
    return "@" + std::string(names[i % 7]) + "(" + ids[i % 7] + ")";
}

// A page of comment messages as mapped from an answer, already parsed.
const nlohmann::json& records() {
    // Built on the first call and kept for the whole run, so later calls hand back the same list
    // without building it again.
    static const nlohmann::json list = [] {
        const char* lines[] = {"恭喜恭喜，饭局我记下了", "手镯有现货吗？周末想去店里看看",
                               "设计师岗位接受应届生吗？作品集已经准备好了", "好的",
                               "周末十点开门，欢迎光临，黄金饰品工费全免，还有小礼品相送",
                               "👩‍👩‍👧‍👦全家福，谢谢师傅帮我们挑的对戒"};
        nlohmann::json items = nlohmann::json::array();
        for (int i = 0; i < kMessages; ++i) {
            // Odd messages open as a reply to a mention, and multiples of 3 end in a mention and a
            // second line, so message 3 has both and message 2 neither. The shape follows i % 6
            // and the mentions i % 7, so the texts repeat after 42 messages and only the ids built
            // from i tell the later records apart.
            std::string content = i % 2 ? "回复" + mention(i) + ":" + lines[i % 6] : lines[i % 6];
            if (i % 3 == 0) content += mention(i + 2) + " " + lines[(i + 1) % 6];
            items.push_back({{"reviewId", 500000 + i},
                             {"fromUserId", "561207"},
                             {"fromUserName", "金辉珠宝"},
                             {"fromUserHeadPath", ""},
                             {"createDateTime", "2026-12-14 09:30"},
                             {"reviewContent", content},
                             {"otherReviewContent", mention(i + 1) + ":" + lines[(i + 3) % 6]},
                             {"dynamicOwnerHeadPath", ""},
                             {"dynamicOwnerName", "林晓雨"},
                             {"dynamicOwerUserId", "238514"},
                             {"dynamicContent", lines[(i + 4) % 6]},
                             {"dynamicId", std::to_string(9000 + i)},
                             {"sourceDynamicId", std::to_string(9000 + i)},
                             {"dynamicType", "1"}});
        }
        return items;
    }();
    return list;
}

// Maps the whole list afresh on each call, so a caller that times this pays for mapping and
// framing together.
std::vector<std::shared_ptr<KQSkipCommentFrame>> framed() {
    std::vector<std::shared_ptr<KQSkipCommentFrame>> frames;
    frames.reserve(kMessages);
    for (auto& record : base::recordsFromJson<KQSkipCommentModel>(records())) {
        frames.push_back(std::make_shared<KQSkipCommentFrame>());
        // Moved, since the mapped record is not read again after this.
        frames.back()->setModel(std::make_shared<KQSkipCommentModel>(std::move(record)));
    }
    return frames;
}

void BM_CommentMessagesFramed(benchmark::State& state) {
    // Builds the JSON list before the loop; otherwise the first timed pass would pay for it.
    records();
    for (auto _ : state) {
        auto frames = framed();
        // Using a height keeps the framing from being dropped as unused work. The frames are freed
        // inside the pass too, so their release is part of the time.
        benchmark::DoNotOptimize(frames.back()->cellH);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_CommentMessagesFramed)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_CellHeightsRead(benchmark::State& state) {
    // Framed once, outside the loop, so that only the reads of cellH are timed.
    const auto frames = framed();
    for (auto _ : state) {
        double height = 0;
        for (const auto& frame : frames) height += frame->cellH;
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_CellHeightsRead)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PangoFloor(benchmark::State& state) {
    // The display texts, worked out before the clock runs.
    std::vector<std::string> texts;
    // Each message gives two texts, so a pass of the loop below lays out 2,000 of them. They are
    // kept as strings of their own because the frames go when this loop ends.
    for (const auto& frame : framed()) {
        texts.push_back(frame->model()->attributedContentText.string());
        texts.push_back(frame->model()->otherAttributedContentText.string());
    }
    // The width is 375 - 24 = 351. Made before the loop, so its setup is not timed.
    kqx::bench::PangoFloor pango(15, kTextWidth);
    for (auto _ : state) {
        double total = 0;
        for (const auto& text : texts) total += pango.height(text);
        benchmark::DoNotOptimize(total);
    }
    // Counts messages, not the 2,000 texts, so the rate compares directly with that of the
    // framing.
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PangoFloor)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Times are looked up by benchmark name after the run, so renaming a benchmark function means
    // changing its string here too.
    const double floor = reporter.seconds("BM_PangoFloor");
    const double framedTime = reporter.seconds("BM_CommentMessagesFramed");
    const double read = reporter.seconds("BM_CellHeightsRead");
    // The floor is the divisor, so it has to be above zero; if one of the three times is not
    // positive, no ratio is printed.
    if (floor > 0 && framedTime > 0 && read > 0) {
        std::printf("comment messages framed / Pango floor = %.2f (goal: at most 1.50)\n", framedTime / floor);
        kqx::bench::PrintRatioLine("comment messages framed / Pango floor", framedTime / floor, "<=", 1.50);
        std::printf("row heights read / Pango floor = %.4f (goal: at most 0.05)\n", read / floor);
        kqx::bench::PrintRatioLine("comment row heights read / Pango floor", read / floor, "<=", 0.05);
    }
    benchmark::Shutdown();
    return 0;
}
