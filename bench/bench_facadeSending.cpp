// The facade's sending path against the engine's entry points: 10,000 texts sent back to back
// through VXIMClient::sendMessage until every success handler ran, against SaveMessage and
// SendMessage of the same texts with a minimal listener, to the same sandbox messaging server
// (goal: at most 1.3 times the bare time), the median of the ratios of five pairs of batches
// taken in turn. The ratio is printed at the end of the run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BestTimes.h"
#include "bench/RatioReporter.h"
#include "bench/SandboxMessaging.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXTextMessage.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/PublishAckListener.h"
#include "platform/base/RunLoop.h"

namespace {

constexpr int kTexts = 10'000;
constexpr double kWaitSeconds = 120;
const std::string kText = "您好，请问贵公司招聘的珠宝设计师岗位还在招人吗？我有五年工作经验。";

kqx::bench::MedianTimes gSeconds;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_facadeSending: %s\n", what);
    std::exit(1);
}

// Counts answers from the engine's threads.
struct Answers {
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
    void WaitFor(int count) const {
        const bool done = base::RunLoop::main().runUntil(
            [&] { return succeeded.load() + failed.load() >= count; }, kWaitSeconds);
        if (!done) Fail("answers did not arrive");
        if (failed.load() != 0) Fail("a send failed");
    }
};

// The bare engine's listener: nothing but the count.
class CountingListener : public Vexaro::PublishAckListener {
  public:
    explicit CountingListener(Answers& answers) : answers_(answers) {}
    void OnComplete(int status, const char*, int64_t) override {
        (status == 0 ? answers_.succeeded : answers_.failed).fetch_add(1);
    }

  private:
    Answers& answers_;
};

// The facade initialised and connected to the sandbox's servers on loopback, for the whole run.
struct World {
    kqx::bench::SandboxMessaging sandbox{"bench-facade", "bench-token", "2001"};

    World() {
        VXIMClient& client = VXIMClient::sharedVXIMClient();
        client.init("benchappkey");
        sandbox.pointEngineHere();
        std::atomic<int> connected{0};
        client.connectWithToken(
            "bench-token", [&](const std::string&) { connected = 1; }, [&](int) { connected = -1; },
            [&] { connected = -1; });
        if (!base::RunLoop::main().runUntil([&] { return connected.load() != 0; }, kWaitSeconds) ||
            connected.load() != 1)
            Fail("connect");
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// 10,000 texts through the facade, until every success handler ran; seconds.
double FacadeBatch() {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    Answers answers;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kTexts; ++n) {
        client.sendMessage(
            1, "2002", VXTextMessage::messageWithContent(kText), std::nullopt,
            [&answers](int64_t) { answers.succeeded.fetch_add(1); },
            [&answers](int, int64_t) { answers.failed.fetch_add(1); });
    }
    answers.WaitFor(kTexts);
    return kqx::bench::secondsSince(start);
}

// The same texts through the engine's entry points, with a listener that only counts; seconds.
double BareBatch(const std::string& body) {
    Answers answers;
    std::vector<CountingListener> listeners(kTexts, CountingListener(answers));
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kTexts; ++n) {
        const int64_t localId =
            Vexaro::SaveMessage("2002", 1, "VX:TxtMsg", "2001", body.c_str(), nullptr, "", false, 0, 10);
        if (localId <= 0) Fail("save");
        Vexaro::SendMessage("2002", 1, 3, "VX:TxtMsg", body.c_str(), nullptr, "", localId, &listeners[n]);
    }
    answers.WaitFor(kTexts);
    return kqx::bench::secondsSince(start);
}

// An engine batch and a facade batch in turn, five times: the machine's other work, which
// comes and goes, and the store, which grows with every batch, weigh on both alike. The ratio
// of each pair is kept and their median reported.
std::vector<double> gRatios;

void BM_Batches(benchmark::State& state) {
    TheWorld();
    const std::string body = VXTextMessage::messageWithContent(kText)->encode().value_or("");
    for (auto _ : state) {
        const double bare = BareBatch(body);
        const double facade = FacadeBatch();
        gSeconds.record("bare", bare);
        gSeconds.record("facade", facade);
        gRatios.push_back(facade / bare);
        state.counters["facade_per_s"] = kTexts / facade;
        state.counters["engine_per_s"] = kTexts / bare;
    }
}

BENCHMARK(BM_Batches)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gRatios.empty()) {
        const double ratio = kqx::bench::median(gRatios);
        std::printf(
            "sendMessage time facade/bare = %.2f (median of %zu pairs of batches; goal <= 1.30); medians %.0f "
            "against %.0f messages/s\n",
            ratio, gRatios.size(), kTexts / gSeconds["facade"], kTexts / gSeconds["bare"]);
        kqx::bench::PrintRatioLine("facade burst / engine burst (time)", ratio, "<=", 1.30);
    }
    return 0;
}
