/*
 * Runs bodies on detached threads and keeps counts of them under one lock, so that Wait can block
 * until none runs or is queued. Start either opens a thread or queues the body; a thread whose
 * body ends takes the next queued one in Run. Expedite pulls a body out of that queue and counts
 * it separately from the limited ones.
 */
#include "im/engine/DetachedThreads.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace Vexaro {

DetachedThreads::DetachedThreads(int limit) : limit_(limit) {}

bool DetachedThreads::Start(std::function<void()> body, const void* tag) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (limit_ > 0 && running_ >= limit_) {
            waiting_.emplace_back(tag, std::move(body));
            return true;
        }
        // Counted before the thread exists, so a Wait right after Start already sees it and a
        // concurrent Start finds the slot taken.
        ++running_;
    }
    try {
        std::thread([this, body = std::move(body)]() mutable { Run(std::move(body)); }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> guard(lock_);
        --running_;
        ended_.notify_all();
        return false;
    }
}

void DetachedThreads::Run(std::function<void()> body) {
    while (body) {
        body();
        // Released outside the lock: what the body holds may take its time to go.
        body = nullptr;
        std::lock_guard<std::mutex> guard(lock_);
        if (waiting_.empty()) {
            --running_;
            ended_.notify_all();
        } else {
            // The slot passes on with running_ unchanged. With limit 2 and three bodies, the third
            // waits until one ends, then runs on that thread while running_ stays 2.
            body = std::move(waiting_.front().second);
            waiting_.pop_front();
        }
    }
}

bool DetachedThreads::Expedite(const void* tag) {
    std::function<void()> body;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto queued = std::find_if(waiting_.begin(), waiting_.end(), [tag](const auto& each) {
            return tag != nullptr && each.first == tag;
        });
        if (queued == waiting_.end()) return false;
        body = std::move(queued->second);
        waiting_.erase(queued);
        // Raised under the same lock that removes the body, so Wait never sees it as neither
        // queued nor running.
        ++expedited_;
    }
    const auto finish = [this] {
        std::lock_guard<std::mutex> guard(lock_);
        --expedited_;
        ended_.notify_all();
    };
    try {
        std::thread([body = std::move(body), finish]() mutable {
            body();
            body = nullptr;
            finish();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the body is quick by contract, so it runs here.
        body();
        body = nullptr;
        finish();
    }
    return true;
}

int DetachedThreads::Running() {
    std::lock_guard<std::mutex> guard(lock_);
    return running_ + expedited_;
}

int DetachedThreads::Waiting() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(waiting_.size());
}

bool DetachedThreads::Wait(double seconds) {
    std::unique_lock<std::mutex> guard(lock_);
    return ended_.wait_for(guard, std::chrono::duration<double>(seconds),
                           [this] { return running_ == 0 && expedited_ == 0 && waiting_.empty(); });
}

}  // namespace Vexaro
