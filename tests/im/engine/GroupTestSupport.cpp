/*
 * Copies what listener callbacks deliver into plain strings and numbers under a lock, and gives
 * tests a signed-in connection to the sandbox's group service. A recorder stores its data before
 * it adds the report, so a test that waits for the report and then reads finds the data complete.
 * Ack builds on Call and Last, which share the list that keeps listeners alive.
 */
#include "tests/im/engine/GroupTestSupport.h"

#include "im/engine/MessageStore.h"
#include "sandbox/ImPacketCodec.h"

namespace grouptest {

void DiscussionRecorder::OnSuccess(const Vexaro::DiscussionRecord& discussion, int count) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        last_ = {discussion.discussionId.ToString(), discussion.name.ToString(),
                 discussion.creatorId.ToString(),    discussion.memberIds.ToString(),
                 discussion.conversationType,        discussion.inviteStatus};
    }
    Add(0, std::to_string(count).c_str());
}

DiscussionCopy DiscussionRecorder::Last() {
    std::lock_guard<std::mutex> guard(lock_);
    return last_;
}

void ChatroomInfoRecorder::OnSuccess(int total, const Vexaro::ChatroomMemberRecord* members, int count) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A null array is remembered and the loop skipped, whatever the count. The report carries
        // the total, so a total of 50 with 2 members gives "50" and two copies.
        nullArray = members == nullptr;
        for (int i = 0; i < count && members != nullptr; ++i)
            members_.push_back({members[i].userId.ToString(), members[i].joinTime});
    }
    Add(0, std::to_string(total).c_str());
}

std::vector<MemberCopy> ChatroomInfoRecorder::Members() {
    std::lock_guard<std::mutex> guard(lock_);
    return members_;
}

void GroupTest::SetUp() {
    groups_.install(server_);
    MessagingTest::SetUp();
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
}

int GroupTest::Ack(const std::function<void(Vexaro::PublishAckListener*)>& start) {
    const Report report = Call<AckRecorder>(start);
    EXPECT_EQ(report.text, "");
    // Last casts without a check, so its type must match the one given to Call just before.
    EXPECT_EQ(Last<AckRecorder>().nonZeroTimes.load(), 0);
    return report.code;
}

std::vector<sandbox::ImRequest> GroupTest::Queries(const std::string& topic) const {
    std::vector<sandbox::ImRequest> requests;
    for (const auto& frame : messagingtest::RequestsOf(server_, sandbox::im::kQuery, topic))
        requests.push_back(*frame.request);
    return requests;
}

bool GroupTest::Stored(const std::string& id, int category) {
    return Vexaro::MessageStore::Instance().GroupExists(id, category);
}

}  // namespace grouptest
