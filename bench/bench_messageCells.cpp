// Text rows of the conversation screen: 10,000 chat texts (one to six lines of Chinese, some
// with links, numbers and emoji), each sized as the screen sizes a text row and bound to one
// reused text cell (detection, attributed text, bubble and label frames), against what no
// text row can avoid: Pango laying out the same texts at the same width. At most 3 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PangoFloor.h"
#include "bench/RatioReporter.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr int kTexts = 10000;
constexpr double kRowWidth = 375;
constexpr double kFontSize = VXTextMessageCell::kTextFontSize;

const std::vector<std::string>& chatTexts() {
    static const std::vector<std::string> texts = [] {
        const std::vector<std::string> plain = {
            "您好，我们是做黄金饰品批发的，", "请问您现在还在看机会吗？", "明天下午两点方便来公司面试吗，",
            "岗位是门店销售主管，负责排班和业绩，", "试用期三个月，转正后有五险一金。", "好的，收到！",
            "我之前在水贝做过两年的镶嵌师傅，", "工资可以面谈，提成另算。"};
        const std::vector<std::string> extras = {
            "详情见 https://jobs.example.com/p/1024?from=app ", "电话13800138000", "座机(020)87654321",
            "官网www.example.com", "😀", "👍🏻", "💍✨", "热线400-860-1234"};
        std::vector<std::string> out;
        out.reserve(kTexts);
        for (int i = 0; i < kTexts; ++i) {
            // One to six lines at the bubble's width: about 12 Chinese characters a line.
            const size_t lines = size_t(i % 6) + 1;
            std::string text;
            size_t characters = 0;
            for (int k = 0; characters < lines * 12; ++k) {
                const std::string& piece = plain[size_t(i * 7 + k) % plain.size()];
                text += piece;
                characters += piece.size() / 3;
                if ((i + k) % 4 == 0) text += extras[size_t(i + k) % extras.size()];
            }
            out.push_back(std::move(text));
        }
        return out;
    }();
    return texts;
}

std::vector<std::shared_ptr<VXMessageModel>> chatModels() {
    std::vector<std::shared_ptr<VXMessageModel>> models;
    int id = 0;
    for (const auto& text : chatTexts()) {
        auto model = std::make_shared<VXMessageModel>();
        model->conversationType = 1;
        model->targetId = "561207";
        model->messageId = ++id;
        model->messageDirection = id % 2 ? 2 : 1;
        model->senderUserId = id % 2 ? "561207" : "238514";
        model->isDisplayNickname = model->messageDirection == 2;
        model->sentStatus = 30;
        model->content = VXTextMessage::messageWithContent(text);
        models.push_back(std::move(model));
    }
    return models;
}

// The screen's size of a text row: the text's height within the bubble's text width (at least
// 35 with the margins), 20 more for a received message with the nickname, at least the
// portrait, plus 20.
ui::Size textRowSize(VXMessageModel& model) {
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    double height = std::max(35.0, std::ceil(VXTextMessageCell::measureMessageText(model, kRowWidth).height) + 15);
    if (model.isDisplayNickname && model.messageDirection == 2) height += 20;
    return {kRowWidth, std::max(height, portrait.height) + 20};
}

// Both senders are known, as they are once the conversation has been shown.
void cacheSenders() {
    VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(std::make_shared<VXUserInfo>("561207", "王经理", ""), "561207");
    VXUserInfoCache::sharedCache().insertOrUpdateUserInfo(std::make_shared<VXUserInfo>("238514", "林晓雨", ""), "238514");
}

// The texts whose bubble leaves its row or whose laid-out text is larger than its label.
int misfits() {
    cacheSenders();
    auto cell = std::make_shared<VXTextMessageCell>(ui::Rect::make(0, 0, kRowWidth, 100));
    int count = 0;
    for (const auto& model : chatModels()) {
        model->cellSize = textRowSize(*model);
        cell->setFrame(ui::Rect::make(0, 0, kRowWidth, model->cellSize.height));
        cell->setDataModel(model);
        const auto& label = *cell->textLabel();
        const ui::Rect bubble = cell->bubbleBackgroundView()->convertRectToView(
            cell->bubbleBackgroundView()->bounds(), cell.get());
        const ui::Size text = ui::TextLayout(label.displayText(), label.frame().width(), label.font()).size();
        if (bubble.maxY() > model->cellSize.height || text.height > label.frame().height() ||
            text.width > label.frame().width())
            ++count;
    }
    base::RunLoop::main().runUntilIdle();
    return count;
}

void BM_TextRowsSizedAndBound(benchmark::State& state) {
    cacheSenders();
    const auto models = chatModels();
    auto cell = std::make_shared<VXTextMessageCell>(ui::Rect::make(0, 0, kRowWidth, 100));
    for (auto _ : state) {
        double total = 0;
        for (const auto& model : models) {
            model->measuredText = {};  // each round measures afresh, as a newly loaded row
            model->cellSize = textRowSize(*model);
            cell->setFrame(ui::Rect::make(0, 0, kRowWidth, model->cellSize.height));
            cell->setDataModel(model);
            total += cell->bubbleBackgroundView()->frame().height();
        }
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        base::RunLoop::main().runUntilIdle();  // the status-area blocks the cell queued
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextRowsSizedAndBound)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PangoLayout(benchmark::State& state) {
    kqx::bench::PangoFloor pango(kFontSize, VXTextMessageCell::maxTextWidth(kRowWidth));
    for (auto _ : state) {
        double total = 0;
        for (const auto& text : chatTexts()) total += pango.height(text);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_PangoLayout)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    base::RunLoop::main();  // this thread is the main thread
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("texts that do not fit their rows: %d of %d\n", misfits(), kTexts);
    const double pango = reporter.seconds("BM_PangoLayout");
    const double rows = reporter.seconds("BM_TextRowsSizedAndBound");
    if (pango > 0 && rows > 0) {
        std::printf("text rows sized and bound / Pango layout = %.2f (goal: at most 3.00), %.1f us per row\n",
                    rows / pango, rows * 1000 / kTexts);
        kqx::bench::PrintRatioLine("message text rows / Pango layout", rows / pango, "<=", 3.00);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
