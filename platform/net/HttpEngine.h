#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace net {

class HttpTransfer;

// The transfer thread: one loop that drives every request at once, so that a slow answer
// never holds up another. Results are handed to each transfer on that thread.
class HttpEngine {
  public:
    static HttpEngine& shared();

    // Thread-safe. A transfer that cannot be set up finishes with an error.
    void start(std::shared_ptr<HttpTransfer> transfer);
    // Thread-safe. Drops the transfer's connection; the caller finishes the transfer.
    void cancel(const std::shared_ptr<HttpTransfer>& transfer);

    // Thread-safe. Transfers started and not yet finished; once one is off this count, its
    // completion has been called.
    [[nodiscard]] size_t transfersUnderWay() const;

    // Advances on every reset; completions carry the value they started under and are
    // dropped when it has moved on, so that no answer reaches a later test.
    [[nodiscard]] uint64_t generation() const;

    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

  private:
    HttpEngine();
    ~HttpEngine();
    void reset();
    void run();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace net
