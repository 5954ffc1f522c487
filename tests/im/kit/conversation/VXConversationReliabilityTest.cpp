// Two conversation screens in two processes chat while the server cuts their connections at
// random moments between frames: this process's (the demo seeker, 238514) and a child image of
// this program (the demo company, 561207), each typing its texts with the return key and
// tapping the failed marks once connected again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>

#include "im/client/VXTextMessage.h"
#include "im/engine/MessageStore.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "platform/base/RunLoop.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

constexpr int kChatTexts = 120;
// Cuts stop after this many, so that both sides finish; enough to meet every kind of frame.
constexpr int kChatMostCuts = 30;
// A run may take long on a slow, loaded machine; it fails only when nothing moves for this long.
constexpr double kChatStallLimit = 180;
// The child finds the parent's navigation server and the file whose coming ends its chat here.
constexpr const char* kChatPeerNaviVariable = "KQX_CHAT_PEER_NAVI";
constexpr const char* kChatPeerStopVariable = "KQX_CHAT_PEER_STOP";

std::string chatTextOf(const std::shared_ptr<VXMessageContent>& content) {
    auto text = std::dynamic_pointer_cast<VXTextMessage>(content);
    return text ? text->content.value_or("") : "";
}

// The screen keeps the last send outcome, for a stalled run's message.
class CountingChatScreen : public conversationtest::HookNotingScreen {
  public:
    void didSendMessage(int64_t status, const std::shared_ptr<VXMessageContent>&) override {
        lastStatus = status;
    }
    std::atomic<int64_t> lastStatus{0};
};

// One side of the chat: the conversation screen open on the other user in a window of its own;
// its texts ("<prefix> #n") typed one a step, each ended by the return key; failed marks tapped
// while connected. Main thread only.
class ChatSide {
  public:
    ChatSide(const std::string& other, std::string prefix, std::string otherPrefix)
        : prefix_(std::move(prefix)), otherPrefix_(std::move(otherPrefix)), other_(other) {
        screen_->setConversationType(VXConversationTypePrivate);
        screen_->setTargetId(other);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        nav_->pushViewController(screen_, false);
        driver_.settle();
    }
    ~ChatSide() { window_->setRootViewController(nullptr); }

    // Types the next text, or taps one failed mark, then lets the loop and the clock run a
    // little. The clock runs at about five times real time: the failed marks come 0.3 s late
    // and the facade reconnects after its pauses.
    void step() {
        if (connected()) {
            if (typed_ < kChatTexts) {
                type(++typed_);
            } else {
                tapOneFailedMark();
            }
        }
        base::Clock::advance(0.1);
        base::RunLoop::main().runUntil([] { return false; }, 0.02);
    }
    // Every own text listed as sent and every text of the other side listed.
    [[nodiscard]] bool complete() const {
        const Tally tally = tallyRows();
        auto sent = tally.own.find(VXSentStatusSent);
        return sent != tally.own.end() && sent->second == kChatTexts && tally.received == kChatTexts;
    }
    // Where the chat stands, for a stalled run's message.
    [[nodiscard]] std::string state() const {
        const auto [own, received] = tallyRows();
        std::string line = "typed " + std::to_string(typed_) + ", connection " +
                           std::to_string(VXIMClient::sharedVXIMClient().getConnectionStatus()) +
                           ", received " + std::to_string(received) + ", last send " +
                           std::to_string(screen_->lastStatus.load()) + ", own rows by status:";
        for (const auto& [status, count] : own)
            line += " " + std::to_string(status) + "=" + std::to_string(count);
        return line;
    }
    // Rows, store entries and the hook's counts of the chat's texts, one a line:
    // "row|stored DIRECTION STATUS TIME TEXT" in list order, "appended COUNT TEXT".
    [[nodiscard]] std::vector<std::string> report() const {
        std::vector<std::string> lines;
        auto line = [&](const char* what, unsigned direction, unsigned status, int64_t time,
                        const std::string& text) {
            if (!isOwn(text) && !isOther(text)) return;
            lines.push_back(std::string(what) + " " + std::to_string(direction) + " " +
                            std::to_string(status) + " " + std::to_string(time) + " " + text);
        };
        for (const auto& row : screen_->conversationDataRepository()) {
            line("row", row->messageDirection, row->sentStatus, row->sentTime, chatTextOf(row->content));
        }
        auto& client = VXIMClient::sharedVXIMClient();
        const int count = client.getMessageCount(VXConversationTypePrivate, other_);
        const auto stored = client.getLatestMessages(VXConversationTypePrivate, other_, std::max(count, 1));
        for (const auto& message : stored.value_or(VXIMClient::VXMessageList{})) {
            line("stored", message->messageDirection, message->sentStatus, message->sentTime,
                 chatTextOf(message->content));
        }
        std::map<std::string, int> appended;
        for (const auto& message : screen_->hooked) ++appended[chatTextOf(message->content)];
        for (const auto& [text, times] : appended) {
            if (isOwn(text) || isOther(text))
                lines.push_back("appended " + std::to_string(times) + " " + text);
        }
        return lines;
    }
    [[nodiscard]] std::string text(int n) const { return prefix_ + " #" + std::to_string(n); }
    [[nodiscard]] int typed() const { return typed_; }
    [[nodiscard]] int tappedMarks() const { return tappedMarks_; }
    [[nodiscard]] size_t rows() const { return screen_->conversationDataRepository().size(); }

  private:
    struct Tally {
        std::map<unsigned, int> own;  // own rows by their status
        int received = 0;
    };
    Tally tallyRows() const {
        Tally tally;
        for (const auto& row : screen_->conversationDataRepository()) {
            const std::string text = chatTextOf(row->content);
            if (isOwn(text)) ++tally.own[row->sentStatus];
            if (isOther(text)) ++tally.received;
        }
        return tally;
    }
    static bool connected() { return VXIMClient::sharedVXIMClient().getConnectionStatus() == 0; }
    bool isOwn(const std::string& text) const { return text.rfind(prefix_ + " #", 0) == 0; }
    bool isOther(const std::string& text) const { return text.rfind(otherPrefix_ + " #", 0) == 0; }
    void type(int n) {
        auto input = screen_->chatSessionInputBarControl()->inputTextView();
        if (!input->isFirstResponder()) ASSERT_TRUE(driver_.tap(input));
        driver_.typeText(text(n) + "\n");
    }
    void tapOneFailedMark() {
        const auto& rows = screen_->conversationDataRepository();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->messageDirection != VXMessageDirectionSend ||
                rows[i]->sentStatus != VXSentStatusFailed)
                continue;
            auto cell = std::dynamic_pointer_cast<VXMessageCell>(
                conversationtest::cellOfRow(*screen_, static_cast<int>(i)));
            ASSERT_NE(cell, nullptr);
            // The mark shows a moment after the row turned failed.
            if (cell->messageFailedStatusView()->isHidden()) return;
            ASSERT_TRUE(driver_.tap(cell->messageFailedStatusView())) << driver_.dump();
            ++tappedMarks_;
            return;
        }
    }

    const std::string prefix_;
    const std::string otherPrefix_;
    const std::string other_;
    int typed_ = 0;
    int tappedMarks_ = 0;
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
    std::shared_ptr<ui::NavigationController> nav_ =
        ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    std::shared_ptr<CountingChatScreen> screen_ = std::make_shared<CountingChatScreen>();
    ui::testing::Driver driver_;
};

constexpr const char* kSeekerTexts = "求职者";
constexpr const char* kCompanyTexts = "金辉";

// One side's report checked: each own text one row and one store entry, both sent; each of the
// other side's texts one row, one store entry and one pass through the hook, the rows in the
// order of their send times. Returns each text's send time as this side lists it.
std::map<std::string, int64_t> expectEachTextOnce(const std::vector<std::string>& report,
                                                  const std::string& own, const std::string& other,
                                                  const char* side) {
    SCOPED_TRACE(side);
    std::map<std::string, std::vector<std::string>> rows, stored;
    std::map<std::string, int> appended;
    std::map<std::string, int64_t> times;
    std::vector<int64_t> receivedOrder;
    for (const auto& line : report) {
        std::istringstream in(line);
        std::string what, text;
        unsigned direction = 0, status = 0;
        int64_t time = 0;
        in >> what;
        if (what == "appended") {
            int count = 0;
            in >> count;
            std::getline(in >> std::ws, text);
            appended[text] = count;
            continue;
        }
        in >> direction >> status >> time;
        std::getline(in >> std::ws, text);
        const bool mine = text.rfind(own + " #", 0) == 0;
        const std::string entry =
            std::to_string(direction) + (mine ? " " + std::to_string(status) : std::string());
        (what == "row" ? rows : stored)[text].push_back(entry);
        if (what == "row") times[text] = time;
        if (what == "row" && !mine) receivedOrder.push_back(time);
    }
    const std::string sentOwn =
        std::to_string(VXMessageDirectionSend) + " " + std::to_string(VXSentStatusSent);
    const std::string received = std::to_string(VXMessageDirectionReceive);
    for (int n = 1; n <= kChatTexts; ++n) {
        for (const auto& [prefix, expected] : {std::pair{own, sentOwn}, std::pair{other, received}}) {
            const std::string text = prefix + " #" + std::to_string(n);
            EXPECT_EQ(rows[text], std::vector<std::string>{expected}) << "rows of " << text;
            EXPECT_EQ(stored[text], std::vector<std::string>{expected}) << "store entries of " << text;
        }
        const std::string theirs = other + " #" + std::to_string(n);
        EXPECT_EQ(appended[theirs], 1) << "hook calls for " << theirs;
    }
    EXPECT_TRUE(std::is_sorted(receivedOrder.begin(), receivedOrder.end()));
    return times;
}

class VXConversationReliabilityTest : public conversationtest::ConversationScreenFixture {
  protected:
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override {
        return VXIM::sharedPointer();
    }
};

// Both screens type 120 texts while the server cuts connections at random (seeded) moments;
// the failed ones are tapped and go again. Every text ends as one sent row and one store entry
// on its sender's side, and as one row, one store entry and one hook call on the other, with
// the same send time on both.
TEST_F(VXConversationReliabilityTest, TypedTextsSurviveRandomCutsExactlyOnceOnBothScreens) {
    ChatSide seeker(clienttest::kPeer, kSeekerTexts, kCompanyTexts);
    const std::string stopFile = kqx::testing::sandboxHome() + "/stop-the-company";
    // The child runs only its own test.
    const auto command = kqx::testing::testInChildCommand(
        "VXConversationReliabilityPeer.*", {std::string(kChatPeerNaviVariable) + "=" + navigation_->url(),
                                            std::string(kChatPeerStopVariable) + "=" + stopFile});
    ASSERT_FALSE(command.empty());
    kqx::testing::ChildProcess company(command);
    ASSERT_TRUE(company.started());
    // The cuts begin once both are connected: a connect is not what this test is about.
    ASSERT_TRUE(company.waitForOutput(std::regex("\nchat connected\n"), kChatStallLimit)) << company.output();

    std::mt19937 random(20261215);
    std::mutex randomMutex;
    server_.setCutRule([&](const sandbox::MessagingServer::Session&, uint8_t) {
        std::lock_guard lock(randomMutex);
        if (server_.cutsMade() >= kChatMostCuts) return sandbox::MessagingServer::Cut::None;
        const unsigned roll = random() % 80;
        if (roll == 0) return sandbox::MessagingServer::Cut::AfterAnswer;
        if (roll == 1) return sandbox::MessagingServer::Cut::DropUnread;
        return sandbox::MessagingServer::Cut::None;
    });

    auto companyComplete = [&] { return company.output().find("\nchat complete\n") != std::string::npos; };
    size_t lastProgress = 0;
    auto lastMove = std::chrono::steady_clock::now();
    while (!seeker.complete() || !companyComplete()) {
        seeker.step();
        if (HasFatalFailure()) return;
        company.readOutput(0.01);
        if (const size_t now = seeker.rows() + static_cast<size_t>(seeker.typed()) + company.output().size();
            now != lastProgress) {
            lastProgress = now;
            lastMove = std::chrono::steady_clock::now();
        }
        ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - lastMove).count(),
                  kChatStallLimit)
            << "stalled; cuts " << server_.cutsMade() << "; the seeker: " << seeker.state() << "\n"
            << company.output().substr(company.output().size() > 4000 ? company.output().size() - 4000 : 0);
    }
    server_.setCutRule(nullptr);
    std::ofstream(stopFile) << "stop\n";
    ASSERT_EQ(company.stopWith(0, kChatStallLimit), 0) << company.output();
    EXPECT_GT(server_.cutsMade(), 0);

    std::vector<std::string> companyReport;
    std::istringstream companyLines(company.output());
    for (std::string line; std::getline(companyLines, line);) {
        if (line.rfind("chat ", 0) == 0 && line != "chat complete") companyReport.push_back(line.substr(5));
    }
    const auto seekerTimes = expectEachTextOnce(seeker.report(), kSeekerTexts, kCompanyTexts, "the seeker");
    const auto companyTimes = expectEachTextOnce(companyReport, kCompanyTexts, kSeekerTexts, "the company");
    EXPECT_EQ(seekerTimes, companyTimes);
    RecordProperty("cuts", server_.cutsMade());
    RecordProperty("failed marks tapped here", seeker.tappedMarks());
}

// The company's side of the test above, in the child it starts; skipped anywhere else.
class VXConversationReliabilityPeer : public facadetest::VXIMClientFixture {
  protected:
    void SetUp() override {
        const char* navi = std::getenv(kChatPeerNaviVariable);
        const char* stop = std::getenv(kChatPeerStopVariable);
        if (navi == nullptr || stop == nullptr) GTEST_SKIP() << "run by VXConversationReliabilityTest only";
        stopFile_ = stop;
        InitFacadeAt(navi);
        client().setReceiveMessageDelegate(VXIM::sharedPointer());
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        StopEngine();
        base::RunLoop::main().runUntilIdle();
        Vexaro::MessageStore::Instance().Close();
    }

    std::string stopFile_;
    bool started_ = false;
};

TEST_F(VXConversationReliabilityPeer, ChatsWithTheSeekerUntilToldToStop) {
    ASSERT_EQ(ConnectAndWait("token-561207"), clienttest::kPeer);
    ChatSide company(clienttest::kUser, kCompanyTexts, kSeekerTexts);
    std::printf("\nchat connected\n");
    std::fflush(stdout);
    bool told = false;
    std::string state;
    while (!std::filesystem::exists(stopFile_)) {
        company.step();
        if (HasFatalFailure()) return;
        if (const std::string now = company.state(); now != state) {
            state = now;
            std::printf("state %s\n", state.c_str());
            std::fflush(stdout);
        }
        if (!told && company.complete()) {
            std::printf("\nchat complete\n");
            std::fflush(stdout);
            told = true;
        }
    }
    for (const auto& line : company.report()) std::printf("chat %s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace
