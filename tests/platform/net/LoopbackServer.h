#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

class Gate;

// An HTTP server on 127.0.0.1 and a free port, on threads of its own. Set the routes on
// server() or with serve(), then start().
class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();

    httplib::Server& server() { return server_; }
    // A GET route answering body with status, counting its hits; held at gate first when
    // one is given. Before start().
    void serve(const std::string& path, std::string body, int status = 200, Gate* gate = nullptr);
    // The hits of a route made by serve(). Any thread.
    [[nodiscard]] int hits(const std::string& path) const;
    void start();
    [[nodiscard]] std::string url(const std::string& path) const;

  private:
    httplib::Server server_;
    mutable std::mutex hitsMutex_;  // the server's threads count while tests read
    std::map<std::string, std::unique_ptr<std::atomic<int>>> hits_;
    std::thread thread_;
    int port_ = -1;
};

// Holds server handlers until opened (or until a minute passes, so that a failing test
// never hangs).
class Gate {
  public:
    void wait();
    void open();
    [[nodiscard]] int waiting() const;
    // Waits until count handlers are held at once; false after a minute.
    bool waitForWaiting(int count);

    // Opens the gate when it goes out of scope; declared after the server, it lets the
    // server stop at once even when a test ends early.
    struct OpenOnExit {
        Gate& gate;
        ~OpenOnExit() { gate.open(); }
    };

  private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
    int waiting_ = 0;
};

}  // namespace nettest
