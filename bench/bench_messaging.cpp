// The engine's sending path against bare loopback TCP (and bare SQLite):
//  - one publish and its acknowledgement through the engine, against the sandbox's messaging
//    server, against a bare TCP request and answer of the same sizes (goal: at most 3 times);
//  - 10,000 texts sent back to back through the entry points, each stored, published,
//    acknowledged and marked sent, against the same exchanges over one bare TCP connection
//    with all of them in flight, plus one prepared insert and one update per message in
//    SQLite with the store's journal settings (goal: at least 0.3 of the bare rate).
// Both ratios are printed at the end of the run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BestTimes.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/MessagingServerSockets.h"
#include "sandbox/NavigationServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRoundTrips = 2000;
constexpr int kBackToBack = 10'000;
constexpr const char* kObjectName = "VX:TxtMsg";
const std::string kContent =
    "{\"content\":\"您好，请问贵公司招聘的珠宝设计师岗位还在招人吗？我有五年工作经验。\"}";

kqx::bench::BestTimes gSeconds;  // best time per benchmark

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_messaging: %s\n", what);
    std::exit(1);
}

// Counts acknowledgements and wakes the waiter at a target.
class AckCounter : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int status, const char*, int64_t) override {
        std::lock_guard<std::mutex> guard(lock_);
        if (status != 0) ++failures_;
        ++count_;
        changed_.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock<std::mutex> lock(lock_);
        if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return count_ >= count; }))
            Fail("acknowledgements did not arrive");
        if (failures_ != 0) Fail("a send failed");
    }
    void Reset() {
        std::lock_guard<std::mutex> guard(lock_);
        count_ = 0;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
    int failures_ = 0;
};

class ConnectWaiter : public Vexaro::ConnectAckListener {
  public:
    void OnConnectAck(int status, const char*) override {
        std::lock_guard<std::mutex> guard(lock_);
        status_ = status;
        done_.notify_all();
    }
    int Wait() {
        std::unique_lock<std::mutex> lock(lock_);
        done_.wait_for(lock, std::chrono::seconds(20), [&] { return status_ != -1; });
        return status_;
    }

  private:
    std::mutex lock_;
    std::condition_variable done_;
    int status_ = -1;
};

// The engine, connected to the sandbox's servers on loopback, for the whole run.
struct Engine {
    fs::path root;
    sandbox::MessagingServer server{
        {"127.0.0.1", 0, sandbox::defaultImMask(), {{"bench-token", "2001"}}, false}};
    std::unique_ptr<sandbox::NavigationServer> navigation;
    ConnectWaiter connected;
    AckCounter acks;

    Engine() {
        root = fs::temp_directory_path() / ("bench-messaging-" + std::to_string(getpid()));
        fs::create_directories(root / "caches");
        fs::create_directories(root / "documents");
        server.routePublish([this](const sandbox::MessagingServer::Session&,
                                   const sandbox::ImRequest& request, uint8_t) {
            sandbox::MessagingServer::PublishReply reply;
            reply.uid = "SBX-bench-uid-0000001";
            std::lock_guard<std::mutex> guard(sizesLock);
            if (publishFrameSize == 0) {
                const std::string body = sandbox::ImBodyWriter()
                                             .raw(std::string(12, '\0'))
                                             .text(request.topic)
                                             .text(request.targetId)
                                             .u16(request.messageId)
                                             .raw(request.payload)
                                             .bytes();
                publishFrameSize =
                    sandbox::encodeImFrame({sandbox::im::kPublish, false, 1, body}, sandbox::defaultImMask())
                        .size();
                const std::string ack =
                    sandbox::ImBodyWriter().u16(0).u32(0).u16(0).u16(0).text(reply.uid).bytes();
                pubAckFrameSize =
                    sandbox::encodeImFrame({sandbox::im::kPubAck, false, 0, ack}, sandbox::defaultImMask())
                        .size();
            }
            return reply;
        });
        if (server.start() < 0) Fail("messaging server");
        navigation = std::make_unique<sandbox::NavigationServer>(
            sandbox::NavigationServer::Options{"127.0.0.1", 0, server.address(), "127.0.0.1:1"});
        if (navigation->start() < 0) Fail("navigation server");
        if (Vexaro::InitClient("benchappkey", "com.kqx.bench", "", (root / "caches").c_str(),
                               (root / "documents").c_str()) == nullptr)
            Fail("engine");
        Vexaro::ConnectionManager::SetNavigationUrl(navigation->url());
        Vexaro::Connect("bench-token", &connected, true);
        if (connected.Wait() != 0) Fail("connect");
    }
    ~Engine() {
        // The listeners are members: nothing may call them once they go.
        Vexaro::Disconnect(2);
        if (Vexaro::CClient* client = Vexaro::CClient::Global()) client->Uninit();
        Vexaro::ConnectionManager::WaitForThreads(60);
        navigation->stop();
        server.stop();
        fs::remove_all(root);
    }
    // The sizes of one publish frame and its acknowledgement, as the server receives and
    // sends them (the server keeps no frames here, so that it does no more than answer).
    std::pair<size_t, size_t> FrameSizes() {
        std::lock_guard<std::mutex> guard(sizesLock);
        if (publishFrameSize == 0) Fail("no publish seen");
        return {publishFrameSize, pubAckFrameSize};
    }
    std::mutex sizesLock;
    size_t publishFrameSize = 0;
    size_t pubAckFrameSize = 0;
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

// A bare loopback peer: reads fixed-size requests and answers each with a fixed-size answer.
class BarePeer {
  public:
    BarePeer(size_t requestSize, size_t answerSize) : requestSize_(requestSize), answer_(answerSize, 'a') {
        listen_ = sandbox::imsocket::listenOn("127.0.0.1", 0, port_);
        if (listen_ < 0) Fail("bare peer");
        thread_ = std::thread([this] { Serve(); });
    }
    ~BarePeer() {
        ::shutdown(listen_, SHUT_RDWR);
        sandbox::imsocket::closeFd(listen_);
        thread_.join();
    }
    [[nodiscard]] int Connect() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bare connect");
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return fd;
    }

    static bool ReadAll(int fd, char* bytes, size_t count) {
        while (count > 0) {
            const ssize_t got = ::recv(fd, bytes, count, 0);
            if (got <= 0) return false;
            bytes += got;
            count -= static_cast<size_t>(got);
        }
        return true;
    }

  private:
    void Serve() {
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) return;
        std::vector<char> request(requestSize_);
        while (ReadAll(fd, request.data(), request.size()) && sandbox::imsocket::writeAll(fd, answer_)) {
        }
        sandbox::imsocket::closeFd(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    size_t requestSize_;
    std::string answer_;
    std::thread thread_;
};

void SendThroughEngine(Vexaro::PublishAckListener* listener, int64_t localId) {
    Vexaro::SendMessage("2002", 1, 3, kObjectName, kContent.c_str(), "", "", localId, listener);
}

// Each acknowledgement sends the next publish from the listener, on the engine's connection
// thread, as the bare client sends its next request from the thread that read the answer:
// both measure the exchange itself, not a wake-up of a waiting thread.
class ChainedSender : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int status, const char*, int64_t) override {
        if (status != 0) Fail("a send failed");
        if (--left_ > 0) {
            SendNext();
            return;
        }
        std::lock_guard<std::mutex> guard(lock_);
        done_ = true;
        changed_.notify_all();
    }
    void Run(int count) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = false;
        }
        left_ = count;
        SendNext();
        std::unique_lock<std::mutex> lock(lock_);
        if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done_; }))
            Fail("round trips stalled");
    }

  private:
    void SendNext() { SendThroughEngine(this, 0); }

    std::atomic<int> left_{0};
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
};

// Engine and bare batches alternate, so that a machine busy with other work slows both
// alike; the ratio of each pair is kept and the median reported.
std::vector<double> gRoundTripRatios;

void BM_RoundTrip(benchmark::State& state) {
    Engine& engine = TheEngine();
    ChainedSender sender;
    sender.Run(1);  // one publish, whose frame sizes the bare exchange copies
    const auto sizes = engine.FrameSizes();
    BarePeer peer(sizes.first, sizes.second);
    const int fd = peer.Connect();
    const std::string request(sizes.first, 'r');
    std::vector<char> answer(sizes.second);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        sender.Run(kRoundTrips);
        const double engineSeconds = kqx::bench::secondsSince(start) / kRoundTrips;
        start = std::chrono::steady_clock::now();
        for (int n = 0; n < kRoundTrips; ++n) {
            if (!sandbox::imsocket::writeAll(fd, request) ||
                !BarePeer::ReadAll(fd, answer.data(), answer.size()))
                Fail("bare exchange");
        }
        const double bareSeconds = kqx::bench::secondsSince(start) / kRoundTrips;
        gSeconds.record("engine round trip", engineSeconds);
        gSeconds.record("bare round trip", bareSeconds);
        gRoundTripRatios.push_back(engineSeconds / bareSeconds);
        state.counters["engine_us"] = engineSeconds * 1e6;
        state.counters["bare_us"] = bareSeconds * 1e6;
    }
    ::close(fd);
}

void BM_EngineBackToBack(benchmark::State& state) {
    Engine& engine = TheEngine();
    for (auto _ : state) {
        engine.acks.Reset();
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kBackToBack; ++n) {
            const int64_t localId =
                Vexaro::SaveMessage("2002", 1, kObjectName, "2001", kContent.c_str(), "", "", false, 0, 10);
            if (localId <= 0) Fail("save");
            SendThroughEngine(&engine.acks, localId);
        }
        engine.acks.WaitFor(kBackToBack);
        gSeconds.record("engine back to back", kqx::bench::secondsSince(start));
    }
}

// The bare work of one message: a prepared insert, the request out; per answer an update.
void BM_BareBackToBack(benchmark::State& state) {
    const auto sizes = TheEngine().FrameSizes();
    const size_t requestSize = sizes.first, answerSize = sizes.second;
    const fs::path file = TheEngine().root / "bare.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS m(id INTEGER PRIMARY KEY AUTOINCREMENT, target TEXT, name TEXT,"
            " sender TEXT, content TEXT, status INTEGER, time INTEGER, uid TEXT)",
            nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("bare store");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO m(target,name,sender,content,status,time) VALUES(?,?,?,?,10,?)", -1,
                       &insert, nullptr);
    sqlite3_prepare_v2(db, "UPDATE m SET status=30, time=?, uid=? WHERE id=?", -1, &update, nullptr);
    BarePeer peer(requestSize, answerSize);
    const int fd = peer.Connect();
    const std::string request(requestSize, 'r');
    for (auto _ : state) {
        std::vector<int64_t> ids(kBackToBack);
        std::atomic<int> written{0};
        const auto start = std::chrono::steady_clock::now();
        std::thread reader([&] {
            std::vector<char> answer(answerSize);
            for (int n = 0; n < kBackToBack; ++n) {
                if (!BarePeer::ReadAll(fd, answer.data(), answer.size())) Fail("bare answer");
                while (written.load(std::memory_order_acquire) <= n) std::this_thread::yield();
                sqlite3_bind_int64(update, 1, 1'700'000'000'000 + n);
                sqlite3_bind_text(update, 2, "SBX-uid", -1, SQLITE_STATIC);
                sqlite3_bind_int64(update, 3, ids[static_cast<size_t>(n)]);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
        });
        for (int n = 0; n < kBackToBack; ++n) {
            sqlite3_bind_text(insert, 1, "2002", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, kObjectName, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, "2001", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, kContent.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 5, 1'700'000'000'000 + n);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            ids[static_cast<size_t>(n)] = sqlite3_last_insert_rowid(db);
            written.store(n + 1, std::memory_order_release);
            if (!sandbox::imsocket::writeAll(fd, request)) Fail("bare request");
        }
        reader.join();
        gSeconds.record("bare back to back", kqx::bench::secondsSince(start));
    }
    ::close(fd);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

BENCHMARK(BM_RoundTrip)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBackToBack)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBackToBack)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gRoundTripRatios.empty()) {
        std::sort(gRoundTripRatios.begin(), gRoundTripRatios.end());
        std::printf(
            "round trip engine/bare = %.2f (median of %zu pairs; goal <= 3.00); best %.1f us against %.1f "
            "us\n",
            gRoundTripRatios[gRoundTripRatios.size() / 2], gRoundTripRatios.size(),
            gSeconds["engine round trip"] * 1e6, gSeconds["bare round trip"] * 1e6);
    }
    const double engineRun = gSeconds["engine back to back"], bareRun = gSeconds["bare back to back"];
    if (engineRun > 0 && bareRun > 0)
        std::printf("back-to-back rate engine/bare = %.2f (goal >= 0.30); %.0f against %.0f messages/s\n",
                    bareRun / engineRun, kBackToBack / engineRun, kBackToBack / bareRun);
    return 0;
}
