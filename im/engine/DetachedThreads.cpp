#include "im/engine/DetachedThreads.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace Vexaro {

bool DetachedThreads::Start(std::function<void()> body) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++running_;
    }
    try {
        std::thread([this, body = std::move(body)] {
            body();
            Ended();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        Ended();
        return false;
    }
}

void DetachedThreads::Ended() {
    std::lock_guard<std::mutex> guard(lock_);
    --running_;
    ended_.notify_all();
}

int DetachedThreads::Running() {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

bool DetachedThreads::Wait(double seconds) {
    std::unique_lock<std::mutex> guard(lock_);
    return ended_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return running_ == 0; });
}

}  // namespace Vexaro
