/*
 * Checks that call, accept and finish contents are delivered and sent like chat messages yet leave
 * no trace in the peer's conversation. The fixture registers the contents and signs in. The test
 * then takes each content through a push from the peer and a send to the peer, comparing the
 * stored kinds and counters with a snapshot taken before the first push.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The call contents travel like chat messages, but no party keeps or counts them.
class VoIPContentsStoreTest : public clienttest::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the sign-in would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Registered before signing in, so the content types are known before a message can
        // arrive.
        VXVoIPMessageCenter::sharedInstance().registerVoIPMessage();
        signIn();
    }

    // The defaulted equality compares all three counters, so one expectation covers them together.
    struct Kept {
        int messages = 0;
        int unread = 0;
        int total = 0;
        bool operator==(const Kept&) const = default;
    };
    Kept kept() const {
        return {client().getMessageCount(VXConversationTypePrivate, clienttest::kPeer),
                client().getUnreadCount(VXConversationTypePrivate, clienttest::kPeer),
                client().getTotalUnreadCount()};
    }
    // Whether the peer's conversation holds a message of this kind.
    static bool stored(const std::string& objectName) {
        const auto latest = client().getLatestMessages(VXConversationTypePrivate, clienttest::kPeer, 100);
        // A missing result counts as holding nothing.
        if (!latest) return false;
        for (const auto& message : *latest) {
            if (message->objectName == objectName) return true;
        }
        return false;
    }
};

TEST_F(VoIPContentsStoreTest, NoCallContentIsStoredOrCountedSentOrReceived) {
    auto call = VXVoIPCallMessage::messageWithProperties({{"sessionId", "s-1"},
                                                          {"ip", "127.0.0.1"},
                                                          {"remoteTransferPort", 4000},
                                                          {"remoteControlPort", 4001},
                                                          {"toId", clienttest::kUser},
                                                          {"toUserName", ""},
                                                          {"fromId", clienttest::kPeer},
                                                          {"fromUserName", ""}});
    auto accept = VXVoIPAcceptMessage::messageWithProperties({{"toId", clienttest::kUser}});
    auto finish =
        VXVoIPFinishMessage::messageWithProperties({{"toId", clienttest::kUser}, {"finish_state", 0}});
    const std::shared_ptr<VXMessageContent> contents[] = {call, accept, finish};
    // Taken once, outside the loop, so a count that one content leaves behind also fails the later
    // passes.
    const Kept before = kept();

    for (const auto& content : contents) {
        const std::string objectName = content->contentClass().objectName;
        SCOPED_TRACE(objectName);
        // Drops the previous pass's delivery; otherwise the wait for a count of exactly 1 would
        // see old messages.
        received_->clear();
        push(message(clienttest::kPeer, VXConversationTypePrivate, objectName,
                     content->encode().value_or("")));
        ASSERT_TRUE(kqx::testing::waitFor([&] { return received_->count() == 1; }));
        const auto delivered = received_->all().front().message;
        EXPECT_EQ(delivered->objectName, objectName);
        EXPECT_NE(delivered->content, nullptr);

        // 0 means pending, 1 sent and -1 failed. The wait ends on either result, and the
        // expectation after it tells them apart.
        std::atomic<int> outcome{0};
        client().sendMessage(
            VXConversationTypePrivate, clienttest::kPeer, content, std::nullopt,
            [&](int64_t) { outcome = 1; }, [&](int, int64_t) { outcome = -1; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return outcome != 0; }));
        EXPECT_EQ(outcome, 1);

        EXPECT_FALSE(stored(objectName));
        EXPECT_EQ(kept(), before);
    }
}

}  // namespace
