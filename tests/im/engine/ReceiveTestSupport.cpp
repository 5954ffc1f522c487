/*
 * Plays the server's side of a receive test and builds the payloads that it sends. The constructor
 * routes three query topics to Answer, which records each request in pulls_ and then replies from
 * that topic's queue in answers_; a test fills the queue with QueueAnswer or QueueSilence and can
 * delay the reply with Hold and Release. Those members share lock_, because the test and the
 * server's handlers both use them. ConnectUser brings the engine to a quiet, connected state, from
 * which a test pushes messages and calls Barrier before it checks what arrived.
 */
#include "tests/im/engine/ReceiveTestSupport.h"

#include "im/engine/CClient.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/payloads.pb.h"
#include "tests/support/TestEnvironment.h"

namespace receivetest {

void Signal::Raise() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        up_ = true;
    }
    // Notified after the lock is given up, so that a woken waiter can take it at once. No wake-up
    // is lost, since up_ was set under the lock that Wait checks it with.
    raised_.notify_all();
}

bool Signal::Raised() {
    std::lock_guard<std::mutex> guard(lock_);
    return up_;
}

bool Signal::Wait(double seconds) {
    std::unique_lock<std::mutex> guard(lock_);
    // Returns at once if the signal is already up. It never goes down again, so one Raise releases
    // later waits too.
    return raised_.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return up_; });
}

std::vector<std::string> Uids(const std::vector<Delivered>& delivered) {
    std::vector<std::string> uids;
    for (const Delivered& message : delivered) uids.push_back(message.uid);
    return uids;
}

std::string DownStream(const std::string& from, int type, const std::string& objectName, int64_t dataTime,
                       int status, const std::string& uid, const std::string& groupId, int direction) {
    vexaro::DownStreamMessage message;
    message.set_fromuserid(from);
    message.set_type(type);
    // An empty groupId, an empty uid or a direction of 0 leaves its field unset, not set to an
    // empty value.
    if (!groupId.empty()) message.set_groupid(groupId);
    message.set_classname(objectName);
    message.set_content("{\"content\":\"hello\"}");
    message.set_datatime(dataTime);
    message.set_status(status);
    if (!uid.empty()) message.set_msgid(uid);
    if (direction != 0) message.set_direction(direction);
    return message.SerializeAsString();
}

std::string WithContent(const std::string& downStream, const std::string& content) {
    vexaro::DownStreamMessage message;
    message.ParseFromString(downStream);
    message.set_content(content);
    return message.SerializeAsString();
}

std::string Notice(int type, int64_t time, const std::string& chatroomId) {
    vexaro::NotifyMsg notice;
    notice.set_type(type);
    notice.set_time(time);
    if (!chatroomId.empty()) notice.set_chrmid(chatroomId);
    return notice.SerializeAsString();
}

std::string History(const std::vector<std::string>& messages, int64_t syncTime) {
    vexaro::HistoryMessagesOuput history;
    // The entry is appended before its bytes are parsed, so the list keeps the order and the
    // length of messages.
    for (const std::string& bytes : messages) history.add_list()->ParseFromString(bytes);
    history.set_synctime(syncTime);
    return history.SerializeAsString();
}

std::string UpStream(const std::string& objectName, const std::string& content) {
    vexaro::UpStreamMessage message;
    message.set_classname(objectName);
    message.set_content(content);
    return message.SerializeAsString();
}

std::string Garbage() {
    // The first byte opens a length-delimited field and the second announces 16 bytes, but three
    // follow, so parsing fails. "abc" is a separate literal because its letters are hex digits and
    // would be read as part of the \x10 escape.
    return std::string("\x0a\x10", 2) + "abc";
}

ReceiveTest::ReceiveTest() {
    for (const char* topic : {"pullMsg", "chrmPull", "pullMp"}) {
        server_.routeQuery(
            topic, [this, topic](const sandbox::MessagingServer::Session&,
                                 const sandbox::ImRequest& request) { return Answer(topic, request); });
    }
}

void ReceiveTest::TearDown() {
    // Both come before the base class's TearDown, so that no engine thread is still parked in a
    // listener and no handler in Answer while the engine is being stopped.
    proceed_.Raise();
    Release();
    MessagingTest::TearDown();
}

sandbox::MessagingServer::QueryReply ReceiveTest::Answer(const std::string& topic,
                                                         const sandbox::ImRequest& request) {
    Pull pull{topic, request.targetId};
    if (topic == "pullMsg") {
        vexaro::SyncRequestMsg sync;
        sync.ParseFromString(request.payload);
        pull.syncTime = sync.synctime();
        pull.isPull = sync.ispull();
    } else if (topic == "chrmPull") {
        vexaro::ChrmPullMsg chatroom;
        chatroom.ParseFromString(request.payload);
        pull.syncTime = chatroom.synctime();
    }
    std::unique_lock<std::mutex> guard(lock_);
    // Recorded before the hold, so a test can see with WaitForPulls that a request came in while
    // its answer is still held back.
    pulls_.push_back(pull);
    // The wait gives up lock_, so the test can go on queueing and reading meanwhile. The queue is
    // looked up only afterwards: an answer queued during the hold is still used. After kThreadsEnd
    // the reply goes out even without a Release.
    released_.wait_for(guard, std::chrono::duration<double>(kThreadsEnd), [&] { return held_ != topic; });
    auto& queue = answers_[topic];
    if (queue.empty()) return {};
    auto reply = queue.front();
    queue.pop_front();
    return reply;
}

void ReceiveTest::QueueAnswer(const std::string& topic, std::string payload, uint16_t status) {
    std::lock_guard<std::mutex> guard(lock_);
    sandbox::MessagingServer::QueryReply reply;
    reply.status = status;
    reply.payload = std::move(payload);
    answers_[topic].push_back(std::move(reply));
}

void ReceiveTest::QueueSilence(const std::string& topic) {
    std::lock_guard<std::mutex> guard(lock_);
    sandbox::MessagingServer::QueryReply reply;
    // The silence takes its turn in the queue: after one QueueAnswer it is the second request that
    // stays unanswered.
    reply.answer = false;
    answers_[topic].push_back(std::move(reply));
}

void ReceiveTest::Hold(const std::string& topic) {
    std::lock_guard<std::mutex> guard(lock_);
    // There is room for one held topic; a second Hold replaces the first.
    held_ = topic;
}

void ReceiveTest::Release() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_.clear();
    }
    released_.notify_all();
}

std::vector<Pull> ReceiveTest::Pulls(const std::string& topic) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Pull> found;
    for (const Pull& pull : pulls_)
        if (pull.topic == topic) found.push_back(pull);
    return found;
}

bool ReceiveTest::WaitForPulls(const std::string& topic, size_t count) {
    // Counts from the start of the test, as pulls_ is never cleared: after ConnectUser has seen
    // one "pullMsg", a test waiting for the next one asks for 2.
    return kqx::testing::waitFor([&] { return Pulls(topic).size() >= count; }, messagingtest::kThreadsEnd);
}

void ReceiveTest::Barrier() {
    for (int round = 0; round < 2; ++round) {
        auto result = std::make_shared<messagingtest::RecordingQuery::Result>();
        messagingtest::Post(new messagingtest::RecordingQuery(result, "barrier", ""));
        ASSERT_TRUE(kqx::testing::waitFor([&] { return result->completions.load() == 1; },
                                          messagingtest::kThreadsEnd));
        ASSERT_EQ(result->status.load(), 0);
    }
}

void ReceiveTest::Push(const std::string& topic, const std::string& payload, const std::string& targetId,
                       uint8_t qos, bool duplicate, uint16_t messageId) {
    // After a reconnection the server may not yet have seen the old connection close.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server_.connectionsOf("1001").size() == 1; }));
    ASSERT_EQ(server_.pushToUser("1001", topic, targetId, qos, payload, 0, duplicate, messageId), 1);
}

int64_t ReceiveTest::StoredSyncTime() {
    int64_t time = 0;
    // -1 tells a time that could not be read from a stored 0.
    if (!Vexaro::MessageStore::Instance().GetSyncTime(time)) return -1;
    return time;
}

int ReceiveTest::JoinChatroom(const std::string& chatroomId) {
    struct Outcome : Vexaro::PublishAckListener, messagingtest::Kept<int> {
        void OnComplete(int status, const char*, int64_t) override { Add(status); }
    };
    auto outcome = std::make_shared<Outcome>();
    // Kept beyond this call because the outcome may still arrive after the wait below has given up
    // and returned -1.
    joins_.push_back(outcome);
    Vexaro::JoinChatroom(chatroomId.c_str(), 4, -1, outcome.get(), false);
    if (!outcome->WaitForCount(1)) return -1;
    return outcome->All()[0];
}

void ReceiveTest::ConnectUser(const std::map<std::string, int>& types) {
    InitEngine();
    for (const auto& [objectName, flags] : types)
        ASSERT_TRUE(Vexaro::RegisterMessageType(objectName.c_str(), flags));
    // The types and the listener are in place before the connect, so that messages in the answers
    // to its first pulls are not missed. WaitForPulls shows only that the requests arrived; the
    // Barrier at the end waits until their answers were handled.
    Vexaro::SetMessageListener(&messages_);
    ASSERT_EQ(ConnectAndWait("token-a").code, 0);
    ASSERT_TRUE(WaitForPulls("pullMp", 1));
    ASSERT_TRUE(WaitForPulls("pullMsg", 1));
    Barrier();
}

}  // namespace receivetest
