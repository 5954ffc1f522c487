// The friends page with 10,000 friends: from the arrival of the friends' answer until the table
// is laid out on screen (the messaging caches filled on the way), against what any reader of
// that answer must do: decode it and map its rows into UserModels. The goal is a ratio of at
// most 3, in wall time. The page configures the visible cells only, whatever the friends count;
// the program prints how many.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>

#include "Classes/Messaging/FriendListViewController.h"
#include "bench/FriendsAnswer.h"
#include "bench/RatioReporter.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kFriends = 10000;

const std::string& body() {
    static const std::string enciphered = kqx::bench::friendsAnswer(kFriends, false);
    return enciphered;
}

size_t gCellsConfigured = 0;

void BM_DecodeAndMap(benchmark::State& state) {
    kqx::bench::decodeAndMapFriends(state, body(), kFriends);
}
BENCHMARK(BM_DecodeAndMap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FriendsPage(benchmark::State& state) {
    const std::optional<std::string> cipherText = body();
    auto page = std::make_shared<FriendListViewController>();
    page->view()->setFrame(ui::Rect::make(0, 0, 375, 667 - 64 - 49));
    page->view()->layoutIfNeeded();
    auto table = page->friendTableView();
    for (auto _ : state) {
        auto envelope = Des::dealWithData(cipherText);
        if (!envelope) state.SkipWithError("the answer did not decode");
        page->friendsAnswered(*envelope);
        table->layoutIfNeeded();
        if (page->friends().size() != kFriends) state.SkipWithError("the friends are missing");
    }
    gCellsConfigured = table->visibleCells().size();
}
BENCHMARK(BM_FriendsPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.realSeconds("BM_DecodeAndMap");
    const double page = reporter.realSeconds("BM_FriendsPage");
    if (baseline > 0 && page > 0) {
        std::printf(
            "friends page / decode and map = %.2f (goal: at most 3.00) for %d friends, %zu cells "
            "configured\n",
            page / baseline, kFriends, gCellsConfigured);
        kqx::bench::PrintRatioLine("friends page / decode and map", page / baseline, "<=", 3.00);
    }
    benchmark::Shutdown();
    return 0;
}
