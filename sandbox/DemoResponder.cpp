#include "sandbox/DemoResponder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "sandbox/MessageService.h"

namespace sandbox {

DemoResponder::DemoResponder(MessageService& messages, Options options)
    : messages_(messages), options_(std::move(options)) {
    thread_ = std::thread([this] { run(); });
    messages_.setPrivatePublishObserver([this](const std::string& from, const std::string& to,
                                               const std::string& classname,
                                               const std::string&) { onPublish(from, to, classname); });
}

DemoResponder::~DemoResponder() {
    stop();
}

bool DemoResponder::readReplies(const std::string& file, std::vector<std::string>& replies,
                                std::string* error) {
    replies.clear();
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) return true;
    std::ifstream in(file);
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("replies") ||
        !document["replies"].is_array()) {
        if (error) *error = file + ": expected {\"replies\": [text, ...]}";
        return false;
    }
    for (const auto& line : document["replies"]) {
        if (!line.is_string()) {
            if (error) *error = file + ": every reply must be a text";
            replies.clear();
            return false;
        }
        replies.push_back(line.get<std::string>());
    }
    return true;
}

void DemoResponder::stop() {
    messages_.setPrivatePublishObserver(nullptr);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        due_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

size_t DemoResponder::answered() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return answered_;
}

void DemoResponder::onPublish(const std::string& from, const std::string& to, const std::string& classname) {
    if (from != options_.seeker || to != options_.company || classname != "VX:TxtMsg") return;
    if (options_.replies.empty()) return;
    const auto delay =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.delaySeconds));
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return;
        due_.push_back(Clock::now() + delay);
    }
    wake_.notify_all();
}

void DemoResponder::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (due_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto when = due_.front();
        if (Clock::now() < when) {
            wake_.wait_until(lock, when);
            continue;
        }
        due_.pop_front();
        const std::string line = options_.replies[nextReply_];
        nextReply_ = (nextReply_ + 1) % options_.replies.size();
        lock.unlock();
        const bool sent = messages_.sendPrivateAs(options_.company, options_.seeker, "VX:TxtMsg",
                                                  nlohmann::json{{"content", line}}.dump());
        lock.lock();
        if (sent) ++answered_;
    }
}

}  // namespace sandbox
