#include "tests/platform/net/LoopbackServer.h"

#include <chrono>
#include <thread>

namespace nettest {
namespace {
// Long enough for a slow, loaded machine; only a test that fails before opening waits it out.
constexpr auto kGateLimit = std::chrono::seconds(60);
}  // namespace

LoopbackServer::LoopbackServer() {
    // One request per connection: idle kept-alive connections would hold the server's
    // threads, and stopping it, for seconds.
    server_.set_keep_alive_max_count(1);
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    port_ = server_.bind_to_any_port("127.0.0.1");
}

LoopbackServer::~LoopbackServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackServer::serve(const std::string& path, std::string body, int status, Gate* gate) {
    std::atomic<int>* counter = nullptr;
    {
        std::lock_guard lock(hitsMutex_);
        auto& slot = hits_[path];
        slot = std::make_unique<std::atomic<int>>(0);
        counter = slot.get();
    }
    server_.Get(path, [hits = counter, body = std::move(body), status, gate](const httplib::Request&,
                                                                             httplib::Response& res) {
        ++*hits;
        if (gate) gate->wait();
        res.status = status;
        res.set_content(body, "application/octet-stream");
    });
}

int LoopbackServer::hits(const std::string& path) const {
    std::lock_guard lock(hitsMutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second->load();
}

void LoopbackServer::start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that came before the listening loop began would be lost and the loop would never
    // end: the server counts as started only once it runs.
    const auto limit = std::chrono::steady_clock::now() + kGateLimit;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void Gate::wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait_for(lock, kGateLimit, [&] { return open_; });
    --waiting_;
}

void Gate::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
}

int Gate::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool Gate::waitForWaiting(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kGateLimit, [&] { return waiting_ >= count; });
}

}  // namespace nettest
