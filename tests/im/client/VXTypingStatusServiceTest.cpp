#include "im/client/VXTypingStatusService.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "im/client/VXCommandMessage.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {

// One line per report: "<type>;<target>:" followed by the typing users in id order, or
// "none".
class RecordingTypingDelegate : public VXTypingStatusDelegate {
  public:
    void onTypingStatusChanged(VXConversationType conversationType, const std::string& targetId,
                               const std::optional<std::vector<VXUserTypingStatus>>& status) override {
        EXPECT_TRUE(base::RunLoop::isMainThread());
        std::string line = std::to_string(conversationType) + ";" + targetId + ":";
        if (!status) {
            line += "none";
        } else {
            auto users = *status;
            std::sort(users.begin(), users.end(), [](auto& a, auto& b) { return a.userId < b.userId; });
            for (const auto& user : users) line += " " + user.userId.value_or("?") + "=" + user.contentType.value_or("");
        }
        reports.push_back(line);
    }
    std::vector<std::string> reports;
};

using Reports = std::vector<std::string>;

std::shared_ptr<VXMessage> received(VXConversationType type, const std::string& target, const std::string& sender,
                                    std::shared_ptr<VXMessageContent> content) {
    auto message = VXMessage::initWithType(type, target, VXMessageDirectionReceive, 0, std::move(content));
    message->senderUserId = sender;
    return message;
}

std::shared_ptr<VXMessage> typing(const std::string& sender, const std::string& objectName = "VX:TxtMsg",
                                  VXConversationType type = VXConversationTypePrivate) {
    auto content = std::make_shared<VXTypingStatusMessage>();
    content->typingContentType = objectName;
    // In a private conversation the target of a received message is its sender.
    return received(type, sender, sender, content);
}

class VXTypingStatusServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VXIMClient::sharedVXIMClient().setCurrentUserInfo(std::make_shared<VXUserInfo>("me", "Me", std::nullopt));
        service.setDelegate(delegate);
    }

    // Lets every queued table change, and the reports and timer cancellations it posts, run.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            service.typingStatusQueue().sync([] {});
            base::RunLoop::main().runUntilIdle();
        }
    }
    // Settles first: a timer is timed from when its queued change runs.
    void advance(double seconds) {
        settle();
        base::Clock::advance(seconds);
        settle();
    }

    VXTypingStatusService& service = VXTypingStatusService::sharedService();
    std::shared_ptr<RecordingTypingDelegate> delegate = std::make_shared<RecordingTypingDelegate>();
};

TEST_F(VXTypingStatusServiceTest, ConversationKeyAndTypesThatType) {
    EXPECT_EQ(VXTypingStatusService::getConversationKey(VXConversationTypePrivate, "peer"), "1;;;peer");
    EXPECT_EQ(VXTypingStatusService::getConversationKey(VXConversationTypeGroup, ""), "3;;;");
    EXPECT_EQ(service.updateSeconds(), 6);
    EXPECT_EQ(service.typingStatusQueue().label(), "com.vexaro.typingStatusQueue");
    for (auto type : {VXConversationTypeDiscussion, VXConversationTypeGroup, VXConversationTypeChatroom,
                      VXConversationTypeCustomerService, VXConversationTypeSystem}) {
        EXPECT_FALSE(VXTypingStatusService::isTypingStatusEnabled(type, "x")) << type;
    }
    EXPECT_TRUE(VXTypingStatusService::isTypingStatusEnabled(VXConversationTypePrivate, "x"));
}

// A peer's entry is reported when it appears and when it goes, 6 s after its last status;
// statuses in between only renew it.
TEST_F(VXTypingStatusServiceTest, EntryReportedOnceAndGoneSixSecondsAfterTheLastStatus) {
    service.insertOrUpdateTypingStatus(typing("peer"));
    settle();
    EXPECT_EQ(delegate->reports, (Reports{"1;peer: peer=VX:TxtMsg"}));

    advance(4);
    service.insertOrUpdateTypingStatus(typing("peer", "VX:VcMsg"));  // another object name alone
    settle();
    EXPECT_EQ(delegate->reports.size(), 1u);
    auto now = service.getCurrentTypingStatus(VXConversationTypePrivate, "peer");
    ASSERT_TRUE(now.has_value());
    ASSERT_EQ(now->size(), 1u);
    EXPECT_EQ((*now)[0].contentType, "VX:VcMsg");

    advance(5.9);  // past the first status's window, within the second's
    EXPECT_EQ(delegate->reports.size(), 1u);
    EXPECT_TRUE(service.getCurrentTypingStatus(VXConversationTypePrivate, "peer").has_value());

    advance(0.1);
    EXPECT_EQ(delegate->reports, (Reports{"1;peer: peer=VX:TxtMsg", "1;peer:none"}));
    EXPECT_FALSE(service.getCurrentTypingStatus(VXConversationTypePrivate, "peer").has_value());
}

// Two peers typing in one conversation (one reaching it through another target id): the list
// holds both, and losing one reports the other.
TEST_F(VXTypingStatusServiceTest, ListHoldsEveryUserTyping) {
    auto second = typing("other");
    second->targetId = "peer";
    service.insertOrUpdateTypingStatus(typing("peer"));
    advance(2);
    service.insertOrUpdateTypingStatus(second);
    advance(4);
    EXPECT_EQ(delegate->reports,
              (Reports{"1;peer: peer=VX:TxtMsg", "1;peer: other=VX:TxtMsg peer=VX:TxtMsg", "1;peer: other=VX:TxtMsg"}));
    advance(2);
    EXPECT_EQ(delegate->reports.back(), "1;peer:none");
}

struct IgnoredCase {
    const char* name;
    std::shared_ptr<VXMessage> message;
    friend void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }
};

class VXTypingStatusIgnoredTest : public VXTypingStatusServiceTest,
                                  public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(VXTypingStatusIgnoredTest, RecordsNothing) {
    const auto& message = GetParam().message;
    service.insertOrUpdateTypingStatus(message);
    settle();
    EXPECT_TRUE(delegate->reports.empty());
    EXPECT_FALSE(service.getCurrentTypingStatus(static_cast<VXConversationType>(message->conversationType),
                                                message->targetId.value_or(""))
                     .has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, VXTypingStatusIgnoredTest,
    ::testing::Values(IgnoredCase{"OwnIdFromAnotherDevice", typing("me")},
                      IgnoredCase{"Group", typing("peer", "VX:TxtMsg", VXConversationTypeGroup)},
                      IgnoredCase{"Discussion", typing("peer", "VX:TxtMsg", VXConversationTypeDiscussion)},
                      IgnoredCase{"CustomerService", typing("peer", "VX:TxtMsg", VXConversationTypeCustomerService)},
                      IgnoredCase{"NotATypingStatus",
                                  received(VXConversationTypePrivate, "peer", "peer",
                                           VXTextMessage::messageWithContent("hi"))}));

struct EndingCase {
    const char* name;
    std::shared_ptr<VXMessageContent> content;
    bool ends;
    friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
};

class VXTypingStatusEndingTest : public VXTypingStatusServiceTest,
                                 public ::testing::WithParamInterface<EndingCase> {};

// Only a stored message from the typing peer ends its entry, at once.
TEST_P(VXTypingStatusEndingTest, StoredMessageEndsTheEntry) {
    service.insertOrUpdateTypingStatus(typing("peer"));
    settle();
    service.updateForReceiveMessage(received(VXConversationTypePrivate, "peer", "peer", GetParam().content));
    settle();
    EXPECT_EQ(delegate->reports.size(), GetParam().ends ? 2u : 1u);
    EXPECT_EQ(service.getCurrentTypingStatus(VXConversationTypePrivate, "peer").has_value(), !GetParam().ends);
    if (GetParam().ends) {
        EXPECT_EQ(delegate->reports.back(), "1;peer:none");
        advance(6);  // the cancelled end timer reports nothing more
        EXPECT_EQ(delegate->reports.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, VXTypingStatusEndingTest,
    ::testing::Values(EndingCase{"Text", VXTextMessage::messageWithContent("hi"), true},
                      EndingCase{"ReadReceiptFlag0", VXReadReceiptMessage::notificationWithLastMessageSendTime(5), false},
                      EndingCase{"TypingStatusFlag16", std::make_shared<VXTypingStatusMessage>(), false},
                      EndingCase{"NoContent", nullptr, false}));

TEST_F(VXTypingStatusServiceTest, RemovingAnUnknownEntryReportsNothing) {
    service.removeTypingStatus(VXConversationTypePrivate, "peer", "nobody");
    service.insertOrUpdateTypingStatus(typing("peer"));
    settle();
    service.removeTypingStatus(VXConversationTypePrivate, "peer", "nobody");
    service.removeTypingStatus(VXConversationTypeGroup, "peer", "peer");
    settle();
    EXPECT_EQ(delegate->reports.size(), 1u);
    service.removeTypingStatus(VXConversationTypePrivate, "peer", "peer");
    settle();
    EXPECT_EQ(delegate->reports.back(), "1;peer:none");
}

// Without a delegate nothing is reported, and a delegate gone before its report runs is not
// called.
TEST_F(VXTypingStatusServiceTest, ReportsOnlyToALivingDelegate) {
    service.setDelegate({});
    service.insertOrUpdateTypingStatus(typing("peer"));
    settle();
    EXPECT_TRUE(delegate->reports.empty());

    service.setDelegate(delegate);
    service.removeTypingStatus(VXConversationTypePrivate, "peer", "peer");
    service.typingStatusQueue().sync([] {});  // the report is posted, not yet run
    std::weak_ptr<RecordingTypingDelegate> gone = delegate;
    delegate.reset();
    settle();
    EXPECT_TRUE(gone.expired());
}

TEST_F(VXTypingStatusServiceTest, FacadeForwardsToTheService) {
    auto& client = VXIMClient::sharedVXIMClient();
    auto other = std::make_shared<RecordingTypingDelegate>();
    client.setVXTypingStatusDelegate(other);
    EXPECT_EQ(service.delegate(), other);
    service.insertOrUpdateTypingStatus(typing("peer"));
    settle();
    auto status = client.getCurrentTypingStatus(VXConversationTypePrivate, "peer");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ((*status)[0].userId, "peer");
    EXPECT_EQ(other->reports.size(), 1u);
    EXPECT_FALSE(client.getCurrentTypingStatus(VXConversationTypeGroup, "peer").has_value());
}

}  // namespace

// ---- Telling the peer, against the messaging server

#include "tests/im/client/FacadeServerFixture.h"

namespace {

class VXTypingStatusSendTest : public FacadeServerFixture {
  protected:
    // The server's log in arrival order: topic and target.
    std::vector<std::string> arrivals() const {
        std::vector<std::string> found;
        for (const auto& received : server_.received()) {
            if (received.type != sandbox::im::kPublish || !received.request) continue;
            found.push_back(received.request->topic + " " + received.request->targetId);
        }
        return found;
    }
    void typeTo(const std::string& target, VXConversationType type = VXConversationTypePrivate) {
        VXIMClient::sharedVXIMClient().sendTypingStatus(type, target, "VX:TxtMsg");
        // The send decision is made against the clock of this moment.
        VXTypingStatusService::sharedService().typingStatusQueue().sync([] {});
    }
};

// Status messages go out in call order on one connection, so a held-back one would show up
// before the marker sent after it. Six seconds are six at any uptime: from 5.3 s, the difference
// of two uptimes in doubles came out a hair above them and let the status at t=6 go.
TEST_F(VXTypingStatusSendTest, OnePerSixSecondsAndAtOnceAfterAStoredSend) {
    base::Clock::useManualAt(5.3);
    InitFacade();
    ASSERT_EQ(Connect("token-a"), "1001");
    typeTo("1002");                                  // t=0: sent
    base::Clock::advance(2);
    typeTo("1002");                                  // t=2: held back
    typeTo("1003");                                  // marker
    base::Clock::advance(4);
    typeTo("1002");                                  // t=6 exactly: still held back
    typeTo("g1", VXConversationTypeGroup);           // groups never type
    typeTo("d1", VXConversationTypeDiscussion);
    typeTo("1005");                                  // marker
    base::Clock::advance(0.5);
    typeTo("1002");                                  // t=6.5: sent
    typeTo("1002");                                  // held back again
    VXIMClient::sharedVXIMClient().sendMessage(VXConversationTypePrivate, "1002",
                                               VXTextMessage::messageWithContent("hello"), std::nullopt,
                                               nullptr, nullptr);
    typeTo("1002");                                  // at once after a stored send
    auto status = std::make_shared<VXTypingStatusMessage>();  // a status send does not count
    VXIMClient::sharedVXIMClient().sendStatusMessage(VXConversationTypePrivate, "1002", status, nullptr, nullptr);
    typeTo("1002");
    typeTo("1004");                                  // end marker

    const std::vector<std::string> expected{"ppMsgS 1002", "ppMsgS 1003", "ppMsgS 1005", "ppMsgS 1002",
                                            "ppMsgP 1002", "ppMsgS 1002", "ppMsgS 1002", "ppMsgS 1004"};
    EXPECT_TRUE(kqx::testing::waitFor([&] { return arrivals().size() >= expected.size(); }));
    EXPECT_EQ(arrivals(), expected);
}

}  // namespace
