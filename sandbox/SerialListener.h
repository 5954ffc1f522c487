#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace sandbox {

// The accept loop of a small loopback server: listens on host:port, accepts on a thread of
// its own and hands each connection to the handler, one at a time, closing it afterwards.
class SerialListener {
  public:
    // The connection's descriptor; the handler may watch stopping() to give up early.
    using Handler = std::function<void(int fd)>;

    SerialListener() = default;
    ~SerialListener();
    SerialListener(const SerialListener&) = delete;
    SerialListener& operator=(const SerialListener&) = delete;

    // Listens (port 0 = a free port) and starts accepting; the port, or -1 when it cannot.
    int start(const std::string& host, int port, Handler handler);
    // Ends the loop after the connection being served, joins the thread and closes.
    void stop();
    [[nodiscard]] int port() const { return port_.load(); }
    [[nodiscard]] bool stopping() const { return stopping_.load(); }

  private:
    void acceptLoop();

    Handler handler_;
    std::atomic<int> port_{0};
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace sandbox
