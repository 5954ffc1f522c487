// Opening a long conversation: a store holding one talk of 10,000 messages (texts of one to six
// lines, some pictures and voice messages, the newest 20 unread) and one of only its newest
// page. From creating the conversation screen until, pushed in a 375 by 667 window, its first
// page shows with its rows sized and its visible cells bound (marking the talk read included),
// against the bare store query of that page (the newest 10 rows of the talk, every column read,
// on the store file; goal: at most 150 times), and against the same opening of the short talk
// (goal: at most 1.25 times). The library's query of the page is printed beside them. The best of several
// runs of each; the ratios are printed at the end of the run.
//
// Both talks live in one store file (the facade keeps one per user); the short one stands in
// for a store of only that page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTimes.h"
#include "bench/RatioReporter.h"
#include "bench/SandboxMessaging.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kLongTalk = 10'000;
constexpr int kUnread = 20;
constexpr double kOpenWaitSeconds = 300;
constexpr const char* kLongTarget = "300001";
constexpr const char* kShortTarget = "300002";

kqx::bench::BestTimes gOpenSeconds;

[[noreturn]] void FailOpen(const char* what) {
    std::fprintf(stderr, "bench_conversationOpen: %s\n", what);
    std::exit(1);
}

std::shared_ptr<VXMessageContent> ContentNumber(int n) {
    if (n % 97 == 0)
        return VXImageMessage::messageWithImage(
            ui::Image::withColor(ui::Color::rgb255(200, 160, 40), {120, 90}));
    if (n % 89 == 0) return VXVoiceMessage::messageWithAudio(std::string(1600, '\1'), 3);
    std::string text = "第" + std::to_string(n) + "条：请问珠宝设计师岗位还在招人吗？";
    for (int line = 1; line < 1 + n % 6; ++line)
        text += "\n作品集里有K金镶嵌款，第" + std::to_string(line) + "行";
    return VXTextMessage::messageWithContent(text);
}

struct OpenWorld {
    kqx::bench::SandboxMessaging sandbox{"bench-conversation-open", "bench-token", "2001"};
    std::vector<int64_t> unread;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    std::shared_ptr<ui::NavigationController> navigation =
        ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());

    OpenWorld() {
        VXIM::sharedVXIM().initWithAppKey("benchappkey");
        sandbox.pointEngineHere();
        std::atomic<int> connected{0};
        VXIM::sharedVXIM().connectWithToken(
            "bench-token", [&](const std::string&) { connected = 1; }, [&](int) { connected = -1; },
            [&] { connected = -1; });
        if (!base::RunLoop::main().runUntil([&] { return connected.load() != 0; }, kOpenWaitSeconds) ||
            connected.load() != 1)
            FailOpen("connect");
        VXIMClient& client = VXIMClient::sharedVXIMClient();
        for (int n = 0; n < kLongTalk; ++n) {
            const bool received = n % 3 != 0 || n >= kLongTalk - kUnread;
            auto stored =
                client.insertMessage(VXConversationTypePrivate, kLongTarget,
                                     received ? std::optional<std::string>(kLongTarget) : std::nullopt,
                                     received ? 1 : 30, ContentNumber(n));
            if (!stored) FailOpen("insert");
            if (n >= kLongTalk - kUnread) unread.push_back(stored->messageId);
            if (n >= kLongTalk - VXConversationViewController::kHistoryPageSize &&
                !client.insertMessage(VXConversationTypePrivate, kShortTarget, std::string(kShortTarget), 1,
                                      ContentNumber(n)))
                FailOpen("insert");
        }
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // The newest 20 of the long talk unread again, as they were before the last opening.
    void MarkUnread() {
        for (int64_t id : unread) VXIMClient::sharedVXIMClient().setMessageReceivedStatus(id, 0);
    }

    // One opening: made, pushed, laid out, the first page's cells bound.
    void Open(const char* target, const char* name) {
        const auto start = std::chrono::steady_clock::now();
        auto screen = std::make_shared<VXConversationViewController>();
        screen->setConversationType(VXConversationTypePrivate);
        screen->setTargetId(target);
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        auto list = screen->conversationMessageCollectionView();
        list->layoutIfNeeded();
        const size_t cells = list->visibleCells().size();
        gOpenSeconds.record(name, kqx::bench::secondsSince(start));
        if (screen->conversationDataRepository().size() !=
                static_cast<size_t>(VXConversationViewController::kHistoryPageSize) ||
            cells == 0)
            FailOpen("the first page did not show");
        navigation->popViewControllerAnimated(false);
        base::RunLoop::main().runUntilIdle();
    }
};

OpenWorld& TheOpenWorld() {
    static OpenWorld world;
    return world;
}

void BM_OpenLongTalk(benchmark::State& state) {
    OpenWorld& world = TheOpenWorld();
    for (auto _ : state) {
        world.MarkUnread();
        world.Open(kLongTarget, "long");
    }
}

void BM_OpenShortTalk(benchmark::State& state) {
    OpenWorld& world = TheOpenWorld();
    for (auto _ : state) world.Open(kShortTarget, "short");
}

void BM_PageQuery(benchmark::State& state) {
    TheOpenWorld();
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto page = client.getLatestMessages(VXConversationTypePrivate, kLongTarget,
                                                   VXConversationViewController::kHistoryPageSize);
        gOpenSeconds.record("query", kqx::bench::secondsSince(start));
        if (!page || page->size() != static_cast<size_t>(VXConversationViewController::kHistoryPageSize))
            FailOpen("page query");
    }
}

// The store file the facade keeps under the app's home.
std::string StoreFile() {
    const char* home = std::getenv("KQX_HOME");
    if (!home) FailOpen("no home");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (entry.is_regular_file() && entry.path().filename() == "storage") return entry.path().string();
    }
    FailOpen("no store file");
}

void BM_BarePageQuery(benchmark::State& state) {
    TheOpenWorld();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(StoreFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        FailOpen("open store");
    sqlite3_stmt* page = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT * FROM VXT_MESSAGE WHERE target_id=? AND category_id=? ORDER BY send_time DESC "
            "LIMIT ?",
            -1, &page, nullptr) != SQLITE_OK)
        FailOpen("prepare");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_bind_text(page, 1, kLongTarget, -1, SQLITE_STATIC);
        sqlite3_bind_int(page, 2, VXConversationTypePrivate);
        sqlite3_bind_int(page, 3, VXConversationViewController::kHistoryPageSize);
        int rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(page); ++column) {
                if (sqlite3_column_type(page, column) == SQLITE_INTEGER) {
                    bytes += static_cast<size_t>(sqlite3_column_int64(page, column) & 1);
                } else {
                    bytes += static_cast<size_t>(sqlite3_column_bytes(page, column));
                }
            }
        }
        sqlite3_reset(page);
        gOpenSeconds.record("bare", kqx::bench::secondsSince(start));
        if (rows != VXConversationViewController::kHistoryPageSize || bytes == 0) FailOpen("bare page");
    }
    sqlite3_finalize(page);
    sqlite3_close(db);
}

BENCHMARK(BM_BarePageQuery)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageQuery)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenShortTalk)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLongTalk)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double open = gOpenSeconds["long"], shortOpen = gOpenSeconds["short"], bare = gOpenSeconds["bare"],
                 query = gOpenSeconds["query"];
    if (open > 0 && shortOpen > 0 && bare > 0) {
        std::printf(
            "conversation open/bare page query = %.1f (goal <= 150); %.2f ms against %.1f us "
            "(the library's query of the page: %.1f us)\n",
            open / bare, open * 1000, bare * 1e6, query * 1e6);
        kqx::bench::PrintRatioLine("conversation open / bare page query", open / bare, "<=", 150);
        std::printf("conversation open long/short talk = %.2f (goal <= 1.25); %.2f ms against %.2f ms\n",
                    open / shortOpen, open * 1000, shortOpen * 1000);
        kqx::bench::PrintRatioLine("conversation open long / short talk", open / shortOpen, "<=", 1.25);
    }
    return 0;
}
