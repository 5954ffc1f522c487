// The answer decoder against the steps no decoder can avoid: Base64 decoding, DES-CBC
// deciphering and JSON parsing of the same 64 KB answer. The decoder's own passes
// (unescaping, the newline marks, the UTF-8 check) should add at most half of that.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Kit/request/NSString+Des.h"
#include "bench/RatioReporter.h"
#include "platform/base/Crypto.h"

namespace {

constexpr char kKey[] = "quorvale";

// A list answer as the backend writes it: records of Chinese and Latin text whose
// descriptions hold "$@$" line marks and "$Q$" quote marks.
std::string answerText(size_t targetBytes) {
    nlohmann::json records = nlohmann::json::array();
    std::string text;
    for (int id = 1; text.size() < targetBytes; ++id) {
        records.push_back({{"ID", std::to_string(100000 + id)},
                           {"PostName", "珠宝销售顾问 Jewellery sales"},
                           {"CompanyName", "深圳市金辉珠宝有限公司"},
                           {"Payroll", "4000-6000元/月"},
                           {"Area", "广东省-深圳市-罗湖区"},
                           {"JobDescription", "1. 负责门店销售$@$2. 维护$Q$VIP$Q$客户关系$@$3. 完成月度目标"},
                           {"IsCollect", id % 2 == 0},
                           {"distance", 1.25 * id},
                           {"Hiring", id % 7}});
        nlohmann::json answer = {{"status", "1"}, {"message", ""}, {"Count", id}, {"userInfo", records}};
        text = answer.dump();
    }
    return text;
}

const std::string& body() {
    static const std::string enciphered = Des::encryptWithContent(answerText(64 * 1024), 0, kKey);
    return enciphered;
}

void BM_BareSteps(benchmark::State& state) {
    const std::string& cipherText = body();
    for (auto _ : state) {
        auto bytes = base::crypto::base64Decode(cipherText);
        auto plain = base::crypto::desCbcDecrypt(*bytes, kKey, kKey);
        auto parsed = nlohmann::json::parse(*plain, nullptr, false);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(cipherText.size()));
}
BENCHMARK(BM_BareSteps)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DealWithData(benchmark::State& state) {
    const std::optional<std::string> cipherText = body();
    for (auto _ : state) {
        auto decoded = Des::dealWithData(cipherText);
        if (!decoded) state.SkipWithError("the answer did not decode");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(cipherText->size()));
}
BENCHMARK(BM_DealWithData)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.seconds("BM_BareSteps");
    const double decoder = reporter.seconds("BM_DealWithData");
    if (bare > 0 && decoder > 0) {
        std::printf("dealWithData / bare steps = %.2f (goal: at most 1.50) on a %zu-byte body\n",
                    decoder / bare, body().size());
        kqx::bench::PrintRatioLine("dealWithData / bare steps", decoder / bare, "<=", 1.50);
    }
    benchmark::Shutdown();
    return 0;
}
