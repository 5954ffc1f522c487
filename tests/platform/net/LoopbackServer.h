#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

// An HTTP server on 127.0.0.1 and a free port, on threads of its own. Set the routes on
// server(), then start().
class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();

    httplib::Server& server() { return server_; }
    void start();
    [[nodiscard]] std::string url(const std::string& path) const;

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// Holds server handlers until opened (or until a few seconds pass, so that a failing test
// never hangs).
class Gate {
  public:
    void wait();
    void open();
    [[nodiscard]] int waiting() const;
    // Waits until count handlers are held at once; false after a few seconds.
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
