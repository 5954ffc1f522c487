#include "im/client/VXIMClient.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/base/Reset.h"

struct VXIMClient::State {
    mutable std::mutex mutex;
    std::optional<std::string> deviceToken;
    std::atomic<bool> statisticsNoticeShown{false};
};

VXIMClient& VXIMClient::sharedVXIMClient() {
    // Never destroyed: callbacks of other threads may still reach it during exit.
    static VXIMClient* instance = [] {
        auto* client = new VXIMClient;
        base::registerReset([client] { client->reset(); });
        return client;
    }();
    return *instance;
}

VXIMClient::VXIMClient() : state_(std::make_unique<State>()) {}
VXIMClient::~VXIMClient() = default;

void VXIMClient::reset() {
    std::lock_guard lock(state_->mutex);
    state_->deviceToken.reset();
    state_->statisticsNoticeShown = false;
}

void VXIMClient::setDeviceToken(const std::string& token) {
    std::string hex;
    hex.reserve(token.size());
    for (char c : token) {
        if (c == '<' || c == '>' || c == ' ') continue;
        hex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    std::lock_guard lock(state_->mutex);
    state_->deviceToken = std::move(hex);
}

std::optional<std::string> VXIMClient::deviceToken() const {
    std::lock_guard lock(state_->mutex);
    return state_->deviceToken;
}

void VXIMClient::recordLocalNotificationEvent(const nlohmann::json&) {
    // Usage statistics arrive with the client's engine; until then the event is dropped,
    // and said so once per process rather than on every notification.
    if (!state_->statisticsNoticeShown.exchange(true)) {
        std::fprintf(stderr,
                     "VXIMClient: usage statistics are not active yet; notification events dropped\n");
    }
}
