/*
 * Signs the facade in to a loopback server that SetUp has filled with the demo group and messages,
 * then lets a test deliver messages to the signed-in user. A test may call seedPull before signIn,
 * so that its messages arrive with the sign-in's pull, and calls push after it. Both signIn and
 * push end in barrier, which sends history queries and waits for their answers, so a test can look
 * at the recorded deliveries without sleeping. ReceivedMessages gathers those deliveries under a
 * lock, since they may come from another thread than the test's.
 */
#include "tests/im/client/SignedInClient.h"

#include <any>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "im/engine/EntryPointsMessages.h"
#include "im/engine/HistoryMessageListener.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoSchedule.h"
#include "tests/support/TestEnvironment.h"

namespace clienttest {

namespace {

// Counts the answers of the history queries used as barriers; lives for the process, as the
// engine may answer after a failed test has gone.
class BarrierListener : public Vexaro::HistoryMessageListener {
  public:
    // Errors count as answers too, so a refused query still ends the wait in barrier.
    void OnSuccess(const Vexaro::MessageRecord*, int) override { ++answers; }
    void OnError(int) override { ++answers; }
    std::atomic<int> answers{0};
};

}  // namespace

void ReceivedMessages::onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any& object) {
    std::lock_guard lock(mutex_);
    // The pointer form of any_cast gives null instead of throwing when the object is no string;
    // the delivery then records an empty text.
    const auto* text = std::any_cast<std::string>(&object);
    deliveries_.push_back({message, left, text ? *text : std::string()});
}

std::vector<ReceivedMessages::Delivery> ReceivedMessages::all() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
}

size_t ReceivedMessages::count() const {
    std::lock_guard lock(mutex_);
    return deliveries_.size();
}

void ReceivedMessages::clear() {
    std::lock_guard lock(mutex_);
    deliveries_.clear();
}

std::vector<ReceivedMessages::Delivery> ReceivedMessages::withUId(const std::string& uid) const {
    std::vector<Delivery> found;
    // all() returns a copy and releases the lock, so this method must not hold mutex_ itself: a
    // std::mutex cannot be locked twice by one thread.
    for (const Delivery& delivery : all()) {
        if (delivery.message->messageUId == uid) found.push_back(delivery);
    }
    return found;
}

void SignedInClientTest::SetUp() {
    VXIMClientFixture::SetUp();
    // A failed ASSERT in the base SetUp ends only that function, so the failure has to be checked
    // here before seeding goes on.
    if (HasFatalFailure()) return;
    groups_.seedDemo();
    messages_.setMembersLookup(
        [this](int type, const std::string& targetId) { return groups_.membersOf(type, targetId); });
    // Written out as the demo world writes them: the interviews they name by the data's records.
    const std::string folder = kqx::testing::demoDataFolder();
    sandbox::MessageService::DemoWording wording;
    wording.dated = [interviews = sandbox::seededInterviews(folder + "/applications.json", sandbox::nowMillis())](
                        const std::string& content, int64_t writtenAt) {
        return sandbox::withInterviewTimes(content, writtenAt, interviews);
    };
    std::string error;
    ASSERT_TRUE(messages_.loadDemo({folder + "/messages.json"}, wording, &error)) << error;
}

void SignedInClientTest::signIn() {
    // Set before connecting, so that the messages of the sign-in's pull reach the delegate as
    // well.
    client().setReceiveMessageDelegate(receiveDelegate(), std::any(std::string("kit")));
    ASSERT_EQ(ConnectAndWait("token-238514"), kUser);
    // The server having received the pull does not mean its answer was handled; the barrier that
    // follows waits for that.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return !requests("pullMsg").empty(); }));
    barrier();
}

void SignedInClientTest::barrier(double limit) {
    static BarrierListener listener;
    for (int round = 0; round < 2; ++round) {
        // Read before the query goes out, as the answer may arrive before the wait starts.
        const int before = listener.answers.load();
        Vexaro::GetRemoteHistoryMessages(kPeer, 1, 1, 1, &listener);
        ASSERT_TRUE(kqx::testing::waitFor([&] { return listener.answers.load() > before; }, limit));
    }
}

vexaro::DownStreamMessage SignedInClientTest::message(const std::string& from, int type,
                                                      const std::string& objectName, const std::string& content,
                                                      const std::string& groupId) {
    vexaro::DownStreamMessage message;
    message.set_fromuserid(from);
    message.set_type(type);
    if (!groupId.empty()) message.set_groupid(groupId);
    message.set_classname(objectName);
    message.set_content(content);
    // After the demo messages, which lie in the past.
    lastTime_ = lastTime_ == 0 ? kPushTimes : lastTime_ + 1;
    message.set_datatime(lastTime_);
    // The counter belongs to the fixture, so each test starts again at "uid-test-1".
    message.set_msgid("uid-test-" + std::to_string(++uids_));
    return message;
}

void SignedInClientTest::seedPull(const std::vector<nlohmann::json>& messages) {
    nlohmann::json file = {{"messages", nlohmann::json::array()}};
    // Falls by 0.01 per entry (0.5, 0.49, 0.48), making each message newer than the one before; it
    // would reach zero at about the fifty-first entry.
    double minutesAgo = 0.5;
    for (auto entry : messages) {
        entry["minutesAgo"] = minutesAgo;
        minutesAgo -= 0.01;
        file["messages"].push_back(entry);
    }
    const auto path = std::filesystem::path(kqx::testing::sandboxHome()) / "signed-in-seed.json";
    // The temporary stream closes at the end of this statement, so the file is complete when
    // loadDemo reads it.
    std::ofstream(path) << file.dump();
    std::string error;
    ASSERT_TRUE(messages_.loadDemo(path.string(), &error)) << error;
}

void SignedInClientTest::push(const vexaro::DownStreamMessage& message) {
    // A failed assertion leaves push before the barrier but does not end the calling test.
    ASSERT_EQ(server_.pushToUser(kUser, "s_msg", "", 0, message.SerializeAsString()), 1);
    barrier();
}

std::vector<sandbox::ImRequest> SignedInClientTest::requests(const std::string& topic) const {
    std::vector<sandbox::ImRequest> found;
    for (const auto& received : server_.received()) {
        if (received.type == sandbox::im::kQuery && received.request && received.request->topic == topic) {
            found.push_back(*received.request);
        }
    }
    return found;
}

}  // namespace clienttest
