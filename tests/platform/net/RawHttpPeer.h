#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// A bare HTTP/1.1 peer on 127.0.0.1 that keeps each request exactly as its bytes arrived
// (field order and spelling included) and answers 200 with an empty body.
class RawHttpPeer {
  public:
    RawHttpPeer();
    ~RawHttpPeer();

    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> requests() const;

  private:
    void serve();
    void handle(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port on which nothing listens (bound, so no one else takes it meanwhile).
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    [[nodiscard]] std::string url(const std::string& path) const;

  private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace nettest
