// The engine's sending path against bare loopback TCP (and bare SQLite), and against a
// ready-made MQTT peer:
//  - one publish and its acknowledgement through the engine, against the sandbox's messaging
//    server, against a bare TCP request and answer of the same sizes (goal: at most 1.5 times);
//  - 10,000 texts sent back to back through the entry points, each stored, published,
//    acknowledged and marked sent (connected beforehand; from the first SendMessage to the
//    last acknowledgement), against the same exchanges over one bare TCP connection with all
//    of them in flight, plus one prepared insert and one update per message in SQLite with
//    the store's journal settings (goal: at least 0.9 of the bare rate);
//  - the same burst against `mosquitto_pub -q 1 -l` publishing the same 10,000 texts (one a
//    line on its standard input) to a `mosquitto` broker on loopback without persistence,
//    timed as a whole process, its connect included (goal: the engine's rate at least that
//    of mosquitto_pub). Without mosquitto installed that ratio is skipped.
// The three bursts are taken in turn, seven times; each burst ratio is the median of the
// seven ratios of one repetition, and the round trip's the median of nine pairs. The ratios
// are printed at the end of the run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BestTimes.h"
#include "bench/RatioReporter.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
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

kqx::bench::MedianTimes gSeconds;  // every run of each benchmark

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

extern "C" char** environ;

// An executable of that name on the PATH or in the system folders; "" when there is none.
std::string FindProgram(const std::string& name) {
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Starts arguments[0] with standard input from input ("" for none) and both outputs into log;
// the process id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& input, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A free TCP port on loopback (free when asked: the broker takes it right after).
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        Fail("free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A mosquitto broker on a free loopback port, without persistence, for the whole run, and
// the 10,000 texts one a line for mosquitto_pub's standard input. Not available when
// mosquitto or mosquitto_pub is not installed, or the broker did not come up.
class MosquittoPeer {
  public:
    MosquittoPeer() {
        broker_ = FindProgram("mosquitto");
        publisher_ = FindProgram("mosquitto_pub");
        if (broker_.empty() || publisher_.empty()) {
            why_ = "mosquitto or mosquitto_pub is not installed (scripts/bench installs them)";
            return;
        }
        folder_ = fs::temp_directory_path() / ("bench-mosquitto-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        {
            std::ofstream texts(folder_ / "texts.txt");
            const std::string text = kContent;  // one line: the text has no line break
            for (int n = 0; n < kBackToBack; ++n) texts << text << '\n';
        }
        // A port taken meanwhile by someone else: the broker fails to start, and the next one is tried.
        for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
            port_ = FreePort();
            {
                std::ofstream config(folder_ / "mosquitto.conf");
                config << "listener " << port_ << " 127.0.0.1\n"
                       << "allow_anonymous true\n"
                       << "persistence false\n";
            }
            pid_ = Spawn({broker_, "-c", (folder_ / "mosquitto.conf").string()}, "",
                         (folder_ / "mosquitto.log").string());
            if (pid_ < 0) break;
            // Up when it accepts a connection; a broker that ended has failed.
            bool up = false;
            for (int wait = 0; wait < 500 && !up; ++wait) {
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
                up = Accepts(port_);
                if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!up) Stop();
        }
        if (pid_ < 0) why_ = "the mosquitto broker did not start (see its log in the temporary folder)";
    }
    ~MosquittoPeer() {
        Stop();
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    MosquittoPeer(const MosquittoPeer&) = delete;
    MosquittoPeer& operator=(const MosquittoPeer&) = delete;

    [[nodiscard]] bool Available() const { return pid_ > 0; }
    [[nodiscard]] const std::string& Why() const { return why_; }

    // Seconds for mosquitto_pub to publish the texts with QoS 1, from its start to its end.
    double PublishTexts() const {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = Spawn({publisher_, "-h", "127.0.0.1", "-p", std::to_string(port_), "-q", "1", "-t",
                                 "bench/texts", "-l"},
                                (folder_ / "texts.txt").string(), (folder_ / "mosquitto_pub.log").string());
        if (pid < 0) Fail("mosquitto_pub did not start");
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail("mosquitto_pub failed");
        return kqx::bench::secondsSince(start);
    }

  private:
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    std::string broker_;
    std::string publisher_;
    fs::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string why_;
};

MosquittoPeer& TheMosquitto() {
    static MosquittoPeer peer;
    return peer;
}
std::string gMosquittoSkipped;  // why the burst against mosquitto did not run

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

// The engine's burst: from the first SendMessage to the last acknowledgement, in seconds.
double EngineBurst(Engine& engine) {
    engine.acks.Reset();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kBackToBack; ++n) {
        const int64_t localId =
            Vexaro::SaveMessage("2002", 1, kObjectName, "2001", kContent.c_str(), "", "", false, 0, 10);
        if (localId <= 0) Fail("save");
        SendThroughEngine(&engine.acks, localId);
    }
    engine.acks.WaitFor(kBackToBack);
    return kqx::bench::secondsSince(start);
}

// The bare work of one message: a prepared insert, the request out; per answer an update.
class BareBurst {
  public:
    BareBurst() : sizes_(TheEngine().FrameSizes()), peer_(sizes_.first, sizes_.second) {
        const fs::path file = TheEngine().root / "bare.sqlite";
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(
                db_,
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                "CREATE TABLE IF NOT EXISTS m(id INTEGER PRIMARY KEY AUTOINCREMENT, target TEXT, name TEXT,"
                " sender TEXT, content TEXT, status INTEGER, time INTEGER, uid TEXT)",
                nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("bare store");
        sqlite3_prepare_v2(db_, "INSERT INTO m(target,name,sender,content,status,time) VALUES(?,?,?,?,10,?)", -1,
                           &insert_, nullptr);
        sqlite3_prepare_v2(db_, "UPDATE m SET status=30, time=?, uid=? WHERE id=?", -1, &update_, nullptr);
        fd_ = peer_.Connect();
    }
    ~BareBurst() {
        ::close(fd_);
        sqlite3_finalize(insert_);
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    BareBurst(const BareBurst&) = delete;
    BareBurst& operator=(const BareBurst&) = delete;

    // The same burst as the engine's, in seconds.
    double Run() {
        std::vector<int64_t> ids(kBackToBack);
        std::atomic<int> written{0};
        const std::string request(sizes_.first, 'r');
        const auto start = std::chrono::steady_clock::now();
        std::thread reader([&] {
            std::vector<char> answer(sizes_.second);
            for (int n = 0; n < kBackToBack; ++n) {
                if (!BarePeer::ReadAll(fd_, answer.data(), answer.size())) Fail("bare answer");
                while (written.load(std::memory_order_acquire) <= n) std::this_thread::yield();
                sqlite3_bind_int64(update_, 1, 1'700'000'000'000 + n);
                sqlite3_bind_text(update_, 2, "SBX-uid", -1, SQLITE_STATIC);
                sqlite3_bind_int64(update_, 3, ids[static_cast<size_t>(n)]);
                sqlite3_step(update_);
                sqlite3_reset(update_);
            }
        });
        for (int n = 0; n < kBackToBack; ++n) {
            sqlite3_bind_text(insert_, 1, "2002", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 2, kObjectName, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 3, "2001", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 4, kContent.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert_, 5, 1'700'000'000'000 + n);
            sqlite3_step(insert_);
            sqlite3_reset(insert_);
            ids[static_cast<size_t>(n)] = sqlite3_last_insert_rowid(db_);
            written.store(n + 1, std::memory_order_release);
            if (!sandbox::imsocket::writeAll(fd_, request)) Fail("bare request");
        }
        reader.join();
        return kqx::bench::secondsSince(start);
    }

  private:
    std::pair<size_t, size_t> sizes_;
    BarePeer peer_;
    int fd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
};

// The engine's burst, the bare floor's and mosquitto_pub's, taken in turn in each
// repetition, so that a machine whose other work comes and goes weighs on all three alike;
// the ratios of each repetition are kept and their medians reported.
std::vector<double> gBareRatios;
std::vector<double> gMosquittoRatios;

void BM_Bursts(benchmark::State& state) {
    Engine& engine = TheEngine();
    ChainedSender().Run(1);  // one publish, whose frame sizes the bare burst copies
    BareBurst bare;
    const MosquittoPeer& mosquitto = TheMosquitto();
    if (!mosquitto.Available()) gMosquittoSkipped = mosquitto.Why();
    const uint64_t commitsBefore = Vexaro::MessageStore::Instance().GroupedCommits();
    for (auto _ : state) {
        const double engineSeconds = EngineBurst(engine);
        const double bareSeconds = bare.Run();
        gSeconds.record("engine back to back", engineSeconds);
        gSeconds.record("bare back to back", bareSeconds);
        gBareRatios.push_back(bareSeconds / engineSeconds);
        state.counters["engine_per_s"] = kBackToBack / engineSeconds;
        state.counters["bare_per_s"] = kBackToBack / bareSeconds;
        if (mosquitto.Available()) {
            const double mosquittoSeconds = mosquitto.PublishTexts();
            gSeconds.record("mosquitto back to back", mosquittoSeconds);
            gMosquittoRatios.push_back(mosquittoSeconds / engineSeconds);
            state.counters["mosquitto_per_s"] = kBackToBack / mosquittoSeconds;
        }
    }
    // How many messages one commit of the store served: the inserts and the send results.
    const uint64_t commits = Vexaro::MessageStore::Instance().GroupedCommits() - commitsBefore;
    state.counters["commits_per_message"] =
        static_cast<double>(commits) / (static_cast<double>(kBackToBack) * static_cast<double>(state.iterations()));
}

// SaveMessage alone, the same 10,000 texts: the ceiling of the burst's rate, since each
// message is committed to the store before its SaveMessage returns.
void BM_SaveOnly(benchmark::State& state) {
    (void)TheEngine();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < kBackToBack; ++n) {
            if (Vexaro::SaveMessage("2003", 1, kObjectName, "2001", kContent.c_str(), "", "", false, 0, 10) <= 0)
                Fail("save");
        }
        gSeconds.record("save only", kqx::bench::secondsSince(start));
    }
}

BENCHMARK(BM_RoundTrip)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bursts)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOnly)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gRoundTripRatios.empty()) {
        const double ratio = kqx::bench::median(gRoundTripRatios);
        std::printf(
            "round trip engine/bare = %.2f (median of %zu pairs; goal <= 1.50); median %.1f us against %.1f "
            "us\n",
            ratio, gRoundTripRatios.size(), gSeconds["engine round trip"] * 1e6,
            gSeconds["bare round trip"] * 1e6);
        kqx::bench::PrintRatioLine("publish round trip engine / bare TCP (time)", ratio, "<=", 1.50);
    }
    const double engineRun = gSeconds["engine back to back"];
    if (!gBareRatios.empty()) {
        const double ratio = kqx::bench::median(gBareRatios);
        std::printf(
            "back-to-back rate engine/bare = %.2f (median of %zu pairs; goal >= 0.90); medians %.0f against %.0f "
            "messages/s\n",
            ratio, gBareRatios.size(), kBackToBack / engineRun, kBackToBack / gSeconds["bare back to back"]);
        kqx::bench::PrintRatioLine("burst rate engine / bare floor", ratio, ">=", 0.90);
    }
    if (const double saveRun = gSeconds["save only"]; saveRun > 0)
        std::printf("SaveMessage alone (each committed on return): %.0f messages/s, the burst's ceiling\n",
                    kBackToBack / saveRun);
    if (!gMosquittoRatios.empty()) {
        const double ratio = kqx::bench::median(gMosquittoRatios);
        std::printf(
            "back-to-back rate engine/mosquitto_pub = %.2f (median of %zu pairs; goal >= 1.00); medians %.0f "
            "against %.0f messages/s\n",
            ratio, gMosquittoRatios.size(), kBackToBack / engineRun,
            kBackToBack / gSeconds["mosquitto back to back"]);
        kqx::bench::PrintRatioLine("burst rate engine / mosquitto_pub", ratio, ">=", 1.00);
    } else if (!gMosquittoSkipped.empty()) {
        std::printf("back-to-back rate engine/mosquitto_pub: skipped, %s\n", gMosquittoSkipped.c_str());
        kqx::bench::PrintSkippedRatio("burst rate engine / mosquitto_pub", gMosquittoSkipped.c_str());
    }
    return 0;
}
