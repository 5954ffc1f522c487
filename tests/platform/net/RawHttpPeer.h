#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nettest {

// A bare HTTP/1.1 peer on 127.0.0.1 that keeps each request exactly as its bytes arrived
// (field order and spelling included) and answers 200 with an empty body, or as its answer
// writes. One connection at a time.
class RawHttpPeer {
  public:
    // Writes the answer to a request on the connection (closed after it returns); it must
    // return soon once stopping() holds.
    using Answer = std::function<void(RawHttpPeer& peer, int connection, const std::string& request)>;

    explicit RawHttpPeer(Answer answer = nullptr);
    ~RawHttpPeer();

    [[nodiscard]] std::string url(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> requests() const;
    [[nodiscard]] bool stopping() const { return stopping_; }

    // Sends all of bytes; false once the other side has gone or the peer is stopping.
    bool send(int connection, std::string_view bytes);

  private:
    void serve();
    void handle(int connection);

    int listener_ = -1;
    int port_ = 0;
    Answer answer_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// An answer whose body never ends, framed as framing says: it runs until the client hangs
// up (or a gigabyte has gone, so that the peer always stops).
enum class Framing { UntilClose, Chunked, AnnouncedLength };
RawHttpPeer::Answer endlessBody(Framing framing);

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
