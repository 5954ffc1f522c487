// The friends' reload after a connect: from the arrival of a 10,000-friend answer until the
// kit's user cache holds the last friend (decoding, the provider's cache and the kit's), against
// what any reader of that answer must do: decode it and map its rows into UserModels. The goal
// is a ratio of at most 3, in wall time: the kit's cache lives on a queue of its own.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "Classes/Messaging/UserModel.h"
#include "bench/FriendsAnswer.h"
#include "bench/RatioReporter.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Settings.h"

namespace {

constexpr int kFriends = 10000;

using kqx::bench::friendId;

const std::string& body() {
    static const std::string enciphered = kqx::bench::friendsAnswer(kFriends, true);
    return enciphered;
}

void BM_DecodeAndMap(benchmark::State& state) {
    kqx::bench::decodeAndMapFriends(state, body(), kFriends);
}
BENCHMARK(BM_DecodeAndMap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProviderReload(benchmark::State& state) {
    const std::optional<std::string> cipherText = body();
    const std::string last = friendId(kFriends - 1);
    for (auto _ : state) {
        state.PauseTiming();
        VXUserInfoCache::sharedCache().clearCache();
        state.ResumeTiming();
        auto envelope = Des::dealWithData(cipherText);
        if (!envelope) state.SkipWithError("the answer did not decode");
        ChatDataSource::shareInstance().takeFriends(*envelope);
        if (!VXUserInfoCache::sharedCache().fetchUserInfo(last)) state.SkipWithError("the last friend is missing");
    }
}
BENCHMARK(BM_ProviderReload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.realSeconds("BM_DecodeAndMap");
    const double reload = reporter.realSeconds("BM_ProviderReload");
    if (baseline > 0 && reload > 0) {
        std::printf("friends' reload / decode and map = %.2f (goal: at most 3.00) for %d friends\n", reload / baseline,
                    kFriends);
        kqx::bench::PrintRatioLine("chat reload / decode and map", reload / baseline, "<=", 3.00);
    }
    benchmark::Shutdown();
    return 0;
}
