// Two clients in separate processes exchange texts through the facade while the server cuts
// their connections at random moments between frames: this process's facade (user 1001) and
// kqx-im --facade (user 1002). Each resends what failed as the chat screen does.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr int kTexts = 500;
// Cuts stop after this many, so that both sides finish; enough to meet every kind of frame.
constexpr int kMostCuts = 40;
// A run may take long on a slow, loaded machine; it fails only when nothing moves for this long.
constexpr double kStallLimit = 180;

std::string textOf(const VXMessage& message) {
    auto text = std::dynamic_pointer_cast<VXTextMessage>(message.content);
    return text ? text->content.value_or("") : "";
}

// Every status the facade reports, in order (main thread).
class StatusLog : public VXConnectionStatusChangeDelegate {
  public:
    void onConnectionStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

// Texts and UIDs handed to the receive delegate, from the library's receiving thread.
class Arrivals : public VXIMClientReceiveMessageDelegate {
  public:
    void onReceived(const std::shared_ptr<VXMessage>& message, int, const std::any&) override {
        std::lock_guard lock(mutex_);
        arrivals_.emplace_back(textOf(*message), message->messageUId.value_or(""));
    }
    std::vector<std::pair<std::string, std::string>> all() const {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> arrivals_;  // text, UID
};

// Sends numbered texts and, as the chat screen does, deletes a failed one's row and sends it
// again: at once while connected, else at the next connection. Main thread only; the
// completion handlers hop to the main queue.
class ResendingSender : public std::enable_shared_from_this<ResendingSender> {
  public:
    ResendingSender(std::string to, std::string prefix) : to_(std::move(to)), prefix_(std::move(prefix)) {}

    void sendAll(int count) {
        for (int n = 1; n <= count; ++n) send(n);
    }
    void retryWaiting() {
        if (VXIMClient::sharedVXIMClient().getConnectionStatus() != 0) return;
        std::deque<int> waiting;
        waiting.swap(waiting_);
        for (int n : waiting) send(n);
    }
    [[nodiscard]] std::string text(int n) const { return prefix_ + " #" + std::to_string(n); }
    // Text -> UID of its successful send.
    std::map<std::string, std::string> sent;
    int failures = 0;

  private:
    void send(int n) {
        std::weak_ptr<ResendingSender> weak = weak_from_this();
        auto holder = std::make_shared<std::shared_ptr<VXMessage>>();
        *holder = VXIMClient::sharedVXIMClient().sendMessage(
            VXConversationTypePrivate, to_, VXTextMessage::messageWithContent(text(n)), std::nullopt,
            [weak, holder, n](int64_t) {
                base::mainQueue().async([weak, holder, n] {
                    if (auto self = weak.lock()) self->sent[self->text(n)] = (*holder)->messageUId.value_or("");
                });
            },
            [weak, n](int, int64_t messageId) {
                base::mainQueue().async([weak, n, messageId] {
                    if (auto self = weak.lock()) self->failed(n, messageId);
                });
            });
        ASSERT_NE(*holder, nullptr);
    }
    void failed(int n, int64_t messageId) {
        ++failures;
        if (messageId > 0) VXIMClient::sharedVXIMClient().deleteMessages({messageId});
        waiting_.push_back(n);
        retryWaiting();
    }

    const std::string to_;
    const std::string prefix_;
    std::deque<int> waiting_;
};

// Every 10 is answered by 0 or 11, nothing but 0, -1, 10 and 11 is heard, and the last is 0.
void expectStatusesOfACutConnection(const std::vector<int>& statuses, const std::string& who) {
    SCOPED_TRACE(who);
    ASSERT_FALSE(statuses.empty());
    for (size_t i = 0; i < statuses.size(); ++i) {
        const int status = statuses[i];
        EXPECT_TRUE(status == 0 || status == -1 || status == 10 || status == 11) << "status " << status << " at " << i;
        if (status != 10) continue;
        auto answer = std::find_if(statuses.begin() + static_cast<long>(i) + 1, statuses.end(),
                                   [](int s) { return s != 10; });
        EXPECT_TRUE(answer != statuses.end() && (*answer == 0 || *answer == 11)) << "10 at " << i << " unanswered";
    }
    EXPECT_EQ(statuses.back(), 0);
}

// What the peer printed, read line by line as it comes (its output grows to megabytes; it is
// never searched as a whole).
class PeerLog {
  public:
    void read(const std::string& output) {
        size_t end;
        while ((end = output.find('\n', consumed_)) != std::string::npos) {
            line(output.substr(consumed_, end - consumed_));
            consumed_ = end + 1;
        }
    }
    std::map<std::string, std::vector<std::string>> sent;       // text -> UIDs of its successes
    std::map<std::string, std::vector<std::string>> delivered;  // text -> UIDs of its deliveries
    std::map<std::string, std::vector<std::string>> storedOwn;  // text -> "status uid"
    std::map<std::string, std::vector<std::string>> storedReceived;  // text -> UIDs
    std::vector<int> statuses;

  private:
    static bool take(std::string_view& line, std::string_view prefix) {
        if (line.substr(0, prefix.size()) != prefix) return false;
        line.remove_prefix(prefix.size());
        return true;
    }
    static std::string word(std::string_view& line) {
        const size_t space = std::min(line.find(' '), line.size());
        std::string result(line.substr(0, space));
        line.remove_prefix(std::min(space + 1, line.size()));
        return result;
    }
    // "... uid UID: TEXT" -> UID, TEXT
    static std::pair<std::string, std::string> uidAndText(std::string_view rest) {
        const size_t at = rest.find(" uid ");
        if (at == std::string_view::npos) return {};
        rest.remove_prefix(at + 5);
        const size_t colon = rest.find(": ");
        if (colon == std::string_view::npos) return {};
        return {std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 2))};
    }
    void line(std::string_view text) {
        if (take(text, "status ")) {
            statuses.push_back(std::stoi(std::string(text)));
        } else if (take(text, "sent #")) {
            const std::string n = word(text);
            sent["from-b #" + n].push_back(uidAndText(std::string(text) + ": ").first);
        } else if (take(text, "message from 1001 in 1:1001 VX:TxtMsg ")) {
            auto [uid, body] = uidAndText(text);
            delivered[body].push_back(uid);
        } else if (take(text, "stored 1 ")) {
            const std::string status = word(text);
            auto [uid, body] = uidAndText(" " + std::string(text));
            storedOwn[body].push_back(status + " " + uid);
        } else if (take(text, "stored 2 ")) {
            auto [uid, body] = uidAndText(" " + std::string(text));
            storedReceived[body].push_back(uid);
        }
    }
    size_t consumed_ = 0;
};

// Each key once, each with one entry.
template <class Value>
void expectEachOnce(const std::map<std::string, std::vector<Value>>& entries, size_t count, const char* what) {
    EXPECT_EQ(entries.size(), count) << what;
    for (const auto& [text, values] : entries) EXPECT_EQ(values.size(), 1u) << what << ": " << text;
}

class VXIMClientReliabilityTest : public FacadeServerFixture {};

// Two facades, this process's and `kqx-im --facade` in another, exchange 500 texts each while
// the server cuts their connections at random moments between frames; each resends what
// failed. Every text ends sent once with a UID on one side and received once on the other.
TEST_F(VXIMClientReliabilityTest, TextsSurviveRandomCutsExactlyOnceOnBothSides) {
    // Random, but the same run every time; the seed is in the name of the test's output.
    std::mt19937 random(20261214);
    std::mutex randomMutex;
    server_.setCutRule([&](const sandbox::MessagingServer::Session&, uint8_t) {
        std::lock_guard lock(randomMutex);
        if (server_.cutsMade() >= kMostCuts) return sandbox::MessagingServer::Cut::None;
        const unsigned roll = random() % 120;
        if (roll == 0) return sandbox::MessagingServer::Cut::AfterAnswer;
        if (roll == 1) return sandbox::MessagingServer::Cut::DropUnread;
        return sandbox::MessagingServer::Cut::None;
    });

    auto& client = VXIMClient::sharedVXIMClient();
    auto statuses = std::make_shared<StatusLog>();
    auto arrivals = std::make_shared<Arrivals>();
    InitFacade();
    client.setVXConnectionStatusChangeDelegate(statuses);
    client.setReceiveMessageDelegate(arrivals);
    ASSERT_EQ(Connect("token-a"), "1001");

    const std::string home = kqx::testing::sandboxHome() + "/peer";
    std::filesystem::create_directories(home);
    kqx::testing::ChildProcess peer({"/usr/bin/env", "KQX_HOME=" + home, KQX_IM_EXECUTABLE, "--facade", "--app-key",
                                     kAppKey, "--token", "token-b", "--navi", navigation_->url(), "--to", "1001",
                                     "--text", "from-b", "--repeat", std::to_string(kTexts), "--resend", "--dump"});
    auto sender = std::make_shared<ResendingSender>("1002", "from-a");
    sender->sendAll(kTexts);

    // Progress: what both sides have sent and received. While this side is not connected its
    // manual clock runs at five times real time, which brings its reconnect timers and delays
    // on and leaves its 120-second connect time-out to connects that really hang; the peer's
    // clock is real.
    PeerLog log;
    auto received = [&] {
        std::set<std::string> texts;
        for (const auto& [text, uid] : arrivals->all()) texts.insert(text);
        return texts.size();
    };
    auto progress = [&] { return sender->sent.size() + received() + log.sent.size() + log.delivered.size(); };
    const size_t complete = 4 * static_cast<size_t>(kTexts);
    size_t lastProgress = 0;
    auto lastMove = std::chrono::steady_clock::now();
    while (progress() < complete) {
        if (client.getConnectionStatus() != 0) base::Clock::advance(0.1);
        sender->retryWaiting();
        base::RunLoop::main().runUntil([] { return false; }, 0.02);
        peer.readOutput(0.02);
        log.read(peer.output());
        if (const size_t now = progress(); now != lastProgress) {
            lastProgress = now;
            lastMove = std::chrono::steady_clock::now();
        }
        ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - lastMove).count(), kStallLimit)
            << "stalled at " << lastProgress << " of " << complete << "; cuts " << server_.cutsMade() << "\n"
            << peer.output().substr(peer.output().size() > 4000 ? peer.output().size() - 4000 : 0);
    }
    // No more cuts: both sides connect again (a cut may have come after the last text) and
    // end connected, this side's clock still hurrying its reconnect along.
    server_.setCutRule(nullptr);
    EXPECT_TRUE(kqx::testing::waitFor([&] {
        if (client.getConnectionStatus() != 0) base::Clock::advance(0.1);
        peer.readOutput(0.02);
        log.read(peer.output());
        return client.getConnectionStatus() == 0 && !log.statuses.empty() && log.statuses.back() == 0;
    }));
    // The peer leaves with its store printed.
    EXPECT_EQ(peer.stopWith(SIGTERM, kqx::testing::kCrossThreadLimit), 0);
    log.read(peer.output());
    EXPECT_GT(server_.cutsMade(), 0);

    // Sent once each, with a UID, on both sides.
    expectEachOnce(log.sent, kTexts, "the peer's sends");
    EXPECT_EQ(sender->sent.size(), static_cast<size_t>(kTexts));
    auto peerUId = [&](const std::string& text) {
        auto found = log.sent.find(text);
        return found == log.sent.end() ? std::string("(not sent)") : found->second.front();
    };

    // This side received each of the peer's texts once, by the delegate and in the store, with
    // the UID the peer got for it.
    std::map<std::string, std::vector<std::string>> delivered;
    for (const auto& [text, uid] : arrivals->all()) delivered[text].push_back(uid);
    expectEachOnce(delivered, kTexts, "delivered here");
    for (const auto& [text, uids] : delivered) EXPECT_EQ(uids.front(), peerUId(text)) << text;

    const int stored = client.getMessageCount(VXConversationTypePrivate, "1002");
    const auto messages = client.getLatestMessages(VXConversationTypePrivate, "1002", std::max(stored, 1));
    ASSERT_TRUE(messages.has_value());
    std::map<std::string, std::vector<std::string>> storedOwn, storedReceived;
    for (const auto& message : *messages) {
        const std::string text = textOf(*message);
        const std::string uid = message->messageUId.value_or("");
        if (message->messageDirection == VXMessageDirectionSend) {
            storedOwn[text].push_back(uid);
            EXPECT_EQ(message->sentStatus, 30u) << text;
            EXPECT_EQ(uid, sender->sent[text]) << text;
        } else {
            storedReceived[text].push_back(uid);
            EXPECT_EQ(uid, peerUId(text)) << text;
        }
    }
    expectEachOnce(storedOwn, kTexts, "stored here as sent");
    expectEachOnce(storedReceived, kTexts, "stored here as received");

    // The peer the same way round.
    expectEachOnce(log.delivered, kTexts, "delivered to the peer");
    for (const auto& [text, uids] : log.delivered) EXPECT_EQ(uids.front(), sender->sent[text]) << text;
    expectEachOnce(log.storedOwn, kTexts, "stored by the peer as sent");
    for (const auto& [text, entries] : log.storedOwn) EXPECT_EQ(entries.front(), "30 " + peerUId(text)) << text;
    expectEachOnce(log.storedReceived, kTexts, "stored by the peer as received");
    for (const auto& [text, uids] : log.storedReceived) EXPECT_EQ(uids.front(), sender->sent[text]) << text;

    // Both status delegates.
    expectStatusesOfACutConnection(statuses->statuses, "this side");
    expectStatusesOfACutConnection(log.statuses, "the peer");
    RecordProperty("cuts", server_.cutsMade());
    RecordProperty("resends", sender->failures);
}

}  // namespace
