// The conversation list's full load against the store query it rests on: a store of 10,000
// private and group conversations (a tenth pinned, each ending in a text); one full load of the
// list on the 375 by 667 screen, from the refresh until the table has laid out its visible
// cells and the main queue has let the replaced rows go, against VXIMClient::getConversationList
// of the same types on the same store, run (and let go) on the queue the list reads the store
// on (goal: at most 1.5 times the bare query). The best of 7 runs of each, query and load taken
// in turn: the machine's processors are not all equally fast at every moment, and a thread
// keeps to its processor, so the query is timed on the load's own thread and at the same
// stretch of the run. The ratio and the number of cells the loads configured are printed at the
// end of the run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BestTimes.h"
#include "bench/RatioReporter.h"
#include "bench/SandboxMessaging.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/core/VXConversationListViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kConversations = 10'000;
constexpr double kWaitSeconds = 300;
const std::vector<int> kTypes = {1, 3};

kqx::bench::BestTimes gSeconds;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_conversationList: %s\n", what);
    std::exit(1);
}

void WaitUntil(const std::function<bool()>& done, const char* what) {
    if (!base::RunLoop::main().runUntil(done, kWaitSeconds)) Fail(what);
}

// The list counting the cells it configures.
struct CountingList : VXConversationListViewController {
    using VXConversationListViewController::VXConversationListViewController;
    void willDisplayConversationTableCell(VXConversationBaseCell&, const ui::IndexPath&) override { ++configured; }
    int configured = 0;
};

// The kit connected to the sandbox's servers on loopback, its store filled, for the whole run.
struct World {
    kqx::bench::SandboxMessaging sandbox{"bench-conversation-list", "bench-token", "2001"};

    World() {
        VXIM::sharedVXIM().initWithAppKey("benchappkey");
        sandbox.pointEngineHere();
        std::atomic<int> connected{0};
        VXIM::sharedVXIM().connectWithToken(
            "bench-token", [&](const std::string&) { connected = 1; }, [&](int) { connected = -1; },
            [&] { connected = -1; });
        WaitUntil([&] { return connected.load() != 0; }, "connect");
        if (connected.load() != 1) Fail("connect");
        Fill();
    }

    static void Fill() {
        VXIMClient& client = VXIMClient::sharedVXIMClient();
        for (int n = 0; n < kConversations; ++n) {
            const VXConversationType type = n % 2 == 0 ? VXConversationTypePrivate : VXConversationTypeGroup;
            const std::string target = std::to_string(100000 + n);
            auto text = VXTextMessage::messageWithContent("您好，请问珠宝设计师岗位还在招人吗？（" + target + "）");
            if (!client.insertMessage(type, target, target, 0, text)) Fail("insert");
            if (n % 10 == 0 && !client.setConversationToTop(type, target, true)) Fail("pin");
        }
        const auto list = client.getConversationList(kTypes);
        if (!list || list->size() != static_cast<size_t>(kConversations)) Fail("the store holds another list");
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The list on screen, made once: each load replaces its rows.
struct Screen {
    std::shared_ptr<CountingList> list =
        std::make_shared<CountingList>(kTypes, std::vector<int>{});
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    int loads = 0;

    Screen() {
        window->setRootViewController(ui::NavigationController::withRootViewController(list));
        window->makeKeyAndVisible();
        Load();
    }
    // One full load: the refresh queue reads the store, the main queue takes the rows, and the
    // table lays out the cells that show.
    void Load() {
        auto applied = std::make_shared<std::atomic<bool>>(false);
        list->refreshConversationTableViewIfNeeded();
        VXIM::refreshConversationListQueue().async(
            [applied] { base::mainQueue().async([applied] { *applied = true; }); });
        WaitUntil([&] { return applied->load(); }, "load");
        list->conversationListTableView->layoutIfNeeded();
        // The replaced rows go in a later turn of the main queue: part of the load's work.
        base::RunLoop::main().runUntilIdle();
        if (list->conversationListDataSource.size() != static_cast<size_t>(kConversations)) Fail("rows");
        ++loads;
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

// VXIMClient::getConversationList (or, withJsonDict false, the list's own query, which leaves
// jsonDict out) on the list's refresh queue, the list let go there too, as the list's load lets
// the rows it replaces go; its time on that queue.
double TimeStoreQuery(bool withJsonDict) {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    auto seconds = std::make_shared<std::atomic<double>>(-1);
    VXIM::refreshConversationListQueue().async([&client, seconds, withJsonDict] {
        const auto start = std::chrono::steady_clock::now();
        size_t size = 0;
        {
            const auto list = withJsonDict ? client.getConversationList(kTypes)
                                           : client.getConversationListWithoutJsonDict(kTypes);
            size = list ? list->size() : 0;
        }
        *seconds = size == static_cast<size_t>(kConversations) ? kqx::bench::secondsSince(start) : 0;
    });
    WaitUntil([&] { return seconds->load() >= 0; }, "store query");
    if (seconds->load() == 0) Fail("store list");
    return seconds->load();
}

void BM_ListFullLoadAndStoreQueryInTurn(benchmark::State& state) {
    TheWorld();
    Screen& screen = TheScreen();
    for (auto _ : state) {
        gSeconds.record("store", TimeStoreQuery(true));
        gSeconds.record("store-without-json", TimeStoreQuery(false));
        const auto start = std::chrono::steady_clock::now();
        screen.Load();
        gSeconds.record("list", kqx::bench::secondsSince(start));
    }
}

BENCHMARK(BM_ListFullLoadAndStoreQueryInTurn)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double list = gSeconds["list"], store = gSeconds["store"];
    if (list > 0 && store > 0) {
        const Screen& screen = TheScreen();
        std::printf("conversation list full load/store query = %.2f (goal <= 1.50); %.1f ms against %.1f ms\n",
                    list / store, list * 1000, store * 1000);
        kqx::bench::PrintRatioLine("conversation list full load / store query", list / store, "<=", 1.50);
        // The list asks the store for its conversations without jsonDict; its load against that
        // query alone is what the list adds to the store.
        const double own = gSeconds["store-without-json"];
        if (own > 0) {
            std::printf("conversation list full load / its own query (without jsonDict) = %.2f; %.1f ms\n",
                        list / own, own * 1000);
        }
        std::printf("cells configured: %d over %d loads of %d rows (%d visible)\n", screen.list->configured,
                    screen.loads, kConversations,
                    static_cast<int>(screen.list->conversationListTableView->visibleCells().size()));
    }
    return 0;
}
