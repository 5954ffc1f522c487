#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/engine/ChatroomInfoListener.h"
#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/DiscussionInfoListener.h"
#include "im/engine/PublishAckListener.h"
#include "sandbox/GroupService.h"
#include "tests/im/engine/MessagingTestSupport.h"

// Groups, discussions and chatrooms against the sandbox's group service.
namespace grouptest {

using messagingtest::Report;

// Every listener records (code, text): the status and the UID or id it was given.
class AckRecorder : public Vexaro::PublishAckListener, public messagingtest::Recorder {
  public:
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override {
        if (sentTime != 0) nonZeroTimes++;
        Add(status, messageUId);
    }
    std::atomic<int> nonZeroTimes{0};
};

class CreateRecorder : public Vexaro::CreateDiscussionListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const char* text) override { Add(0, text); }
    void OnError(int code) override { Add(code, "error"); }
};

struct DiscussionCopy {
    std::string id, name, creator, members;
    int type = 0;
    int inviteStatus = 0;
};

class DiscussionRecorder : public Vexaro::DiscussionInfoListener, public messagingtest::Recorder {
  public:
    void OnSuccess(const Vexaro::DiscussionRecord& discussion, int count) override;
    void OnError(int code) override { Add(code, "error"); }
    [[nodiscard]] DiscussionCopy Last();

  private:
    std::mutex lock_;
    DiscussionCopy last_;
};

struct MemberCopy {
    std::string userId;
    int64_t joinTime = 0;
};

class ChatroomInfoRecorder : public Vexaro::ChatroomInfoListener, public messagingtest::Recorder {
  public:
    void OnSuccess(int total, const Vexaro::ChatroomMemberRecord* members, int count) override;
    void OnError(int code) override { Add(code, "error"); }
    [[nodiscard]] std::vector<MemberCopy> Members();
    std::atomic<bool> nullArray{false};

  private:
    std::mutex lock_;
    std::vector<MemberCopy> members_;
};

// Signed in as "1001" ("token-a") with the group service installed on the server.
class GroupTest : public messagingtest::MessagingTest {
  protected:
    void SetUp() override;

    // Runs start with a fresh listener and waits for its one report.
    template <typename Listener, typename Start>
    Report Call(Start start) {
        auto listener = std::make_shared<Listener>();
        keep_.push_back(listener);
        start(listener.get());
        EXPECT_TRUE(listener->WaitForCount(1));
        const auto reports = listener->Reports();
        return reports.empty() ? Report{-1, "no report"} : reports.front();
    }
    // The listener that Call used last.
    template <typename Listener>
    Listener& Last() {
        return *std::static_pointer_cast<Listener>(keep_.back());
    }
    // The status of a PublishAckListener operation.
    int Ack(const std::function<void(Vexaro::PublishAckListener*)>& start);

    // Payloads of the queries the server received under the topic, in order.
    [[nodiscard]] std::vector<sandbox::ImRequest> Queries(const std::string& topic) const;
    // Whether the store holds a group or discussion row.
    [[nodiscard]] static bool Stored(const std::string& id, int category);

    sandbox::GroupService groups_;

  private:
    std::vector<std::shared_ptr<void>> keep_;
};

}  // namespace grouptest
