#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocalConfiguration.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "platform/base/NotificationCenter.h"
#include "tests/im/client/SignedInClient.h"

namespace clienttest {
namespace {

std::string textOf(const std::shared_ptr<VXMessageContent>& content) {
    auto text = std::dynamic_pointer_cast<VXTextMessage>(content);
    return text && text->content ? *text->content : std::string();
}

// The demo talk's texts that name the interview, its day as of when each was written.
bool isConfirmation(const std::string& text) {
    return std::regex_match(text, std::regex("收到，(今天|明天)下午两点半准时到，谢谢您！"));
}
bool isInvitation(const std::string& text) {
    return std::regex_match(text, std::regex("作品集收到了，设计总监很满意。面试邀请已经发给您了：(今天|明天)下午两点半，"
                                             "地址是罗湖区水贝珠宝产业园B座8楼，到前台找王经理。"));
}

class StoreTest : public SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (!HasFatalFailure()) signIn();
    }
};

TEST_F(StoreTest, TheDemoConversationsComeNewestFirstAndATopOneBeforeThem) {
    const auto list = client().getConversationList({1, 3});
    ASSERT_TRUE(list.has_value());
    std::vector<std::string> targets;
    for (const auto& conversation : *list) targets.push_back(conversation->targetId.value_or(""));
    // The last messages: 12 minutes ago with the recruiter, 90 in the group.
    EXPECT_EQ(targets, (std::vector<std::string>{kPeer, kGroup}));

    const auto& chat = list->front();
    EXPECT_EQ(chat->conversationType, 1u);
    EXPECT_FALSE(chat->isTop);
    EXPECT_EQ(chat->senderUserId, kUser);
    EXPECT_EQ(chat->objectName, "VX:TxtMsg");
    EXPECT_TRUE(isConfirmation(textOf(chat->lastestMessage))) << textOf(chat->lastestMessage);
    ASSERT_NE(chat->jsonDict, nullptr);
    EXPECT_EQ(chat->jsonDict->value("content", ""), textOf(chat->lastestMessage));
    EXPECT_TRUE(chat->lastestMessageUId.has_value());
    EXPECT_GT(chat->lastestMessageId, 0);

    const auto same = client().getConversation(VXConversationTypePrivate, kPeer);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->lastestMessageId, chat->lastestMessageId);
    EXPECT_EQ(same->unreadMessageCount, chat->unreadMessageCount);

    ASSERT_TRUE(client().setConversationToTop(VXConversationTypeGroup, kGroup, true));
    const auto pinned = client().getConversationList({1, 3});
    ASSERT_TRUE(pinned.has_value());
    ASSERT_EQ(pinned->size(), 2u);
    EXPECT_EQ(pinned->front()->targetId, kGroup);
    EXPECT_TRUE(pinned->front()->isTop);
}

TEST_F(StoreTest, TheListWithoutJsonDictIsTheSameListWithoutTheParsedBodies) {
    const auto full = client().getConversationList({1, 3});
    const auto lean = client().getConversationListWithoutJsonDict({1, 3});
    ASSERT_TRUE(full.has_value());
    ASSERT_TRUE(lean.has_value());
    ASSERT_EQ(lean->size(), full->size());
    ASSERT_FALSE(full->empty());
    for (size_t i = 0; i < full->size(); ++i) {
        const VXConversation& a = *(*full)[i];
        const VXConversation& b = *(*lean)[i];
        SCOPED_TRACE(a.targetId.value_or(""));
        EXPECT_EQ(b.targetId, a.targetId);
        EXPECT_EQ(b.conversationType, a.conversationType);
        EXPECT_EQ(b.conversationTitle, a.conversationTitle);
        EXPECT_EQ(b.isTop, a.isTop);
        EXPECT_EQ(b.unreadMessageCount, a.unreadMessageCount);
        EXPECT_EQ(b.senderUserId, a.senderUserId);
        EXPECT_EQ(b.objectName, a.objectName);
        EXPECT_EQ(b.lastestMessageId, a.lastestMessageId);
        EXPECT_EQ(b.sentTime, a.sentTime);
        EXPECT_EQ(textOf(b.lastestMessage), textOf(a.lastestMessage));
        EXPECT_NE(a.jsonDict, nullptr);
        EXPECT_EQ(b.jsonDict, nullptr);
    }
    EXPECT_FALSE(client().getConversationListWithoutJsonDict({}).has_value());
}

// The list's row for a message just received: the message's own content when it is the last
// one stored, no second decode of a body that may be megabytes long; else the store's last one.
TEST_F(StoreTest, TheConversationOfAReceivedMessageTakesItsContentOnlyWhenItIsTheLastOne) {
    // Large enough that what else is decoded meanwhile cannot pass for it.
    const std::string words(64 * 1024, 'x');
    auto newest = message(kPeer, 1, "VX:TxtMsg", nlohmann::json{{"content", words}}.dump());
    push(newest);
    auto older = message(kPeer, 1, "VX:TxtMsg", R"({"content":"早些时候"})");
    older.set_datatime(newest.datatime() - 60'000);
    push(older);
    const auto newestDelivered = received_->withUId(newest.msgid());
    const auto olderDelivered = received_->withUId(older.msgid());
    ASSERT_EQ(newestDelivered.size(), 1u);
    ASSERT_EQ(olderDelivered.size(), 1u);
    const auto stored = client().getConversation(VXConversationTypePrivate, kPeer);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->lastestMessageId, newestDelivered[0].message->messageId);
    // Received without being stored (a full disk): no local id.
    auto unsaved = newestDelivered[0].message->copy();
    unsaved->messageId = 0;
    // Delivered without an object name: the plain content it carries is not the store's.
    auto unnamed = newestDelivered[0].message->copy();
    unnamed->objectName.reset();

    struct Case {
        const char* name;
        std::shared_ptr<VXMessage> message;
        bool ownContent;
    };
    for (const Case& c :
         {Case{"the last one", newestDelivered[0].message, true},
          Case{"an older one", olderDelivered[0].message, false}, Case{"one not stored", unsaved, false},
          Case{"one without its name", unnamed, false}}) {
        SCOPED_TRACE(c.name);
        const auto decodedBefore = VXMessageMapper::decodesMade();
        const auto conversation = client().getConversationOfReceivedMessage(*c.message);
        const uint64_t decoded = VXMessageMapper::decodesMade().bytes - decodedBefore.bytes;
        ASSERT_NE(conversation, nullptr);
        EXPECT_EQ(conversation->lastestMessage == c.message->content, c.ownContent);
        EXPECT_EQ(decoded < words.size(), c.ownContent);
        // Whichever way, the row reads as the stored conversation does, without jsonDict.
        EXPECT_EQ(textOf(conversation->lastestMessage), words);
        EXPECT_EQ(conversation->lastestMessageId, stored->lastestMessageId);
        EXPECT_EQ(conversation->targetId, stored->targetId);
        EXPECT_EQ(conversation->conversationTitle, stored->conversationTitle);
        EXPECT_EQ(conversation->unreadMessageCount, stored->unreadMessageCount);
        EXPECT_EQ(conversation->isTop, stored->isTop);
        EXPECT_EQ(conversation->draft, stored->draft);
        EXPECT_EQ(conversation->senderUserId, stored->senderUserId);
        EXPECT_EQ(conversation->objectName, stored->objectName);
        EXPECT_EQ(conversation->sentTime, stored->sentTime);
        EXPECT_EQ(conversation->receivedTime, stored->receivedTime);
        EXPECT_EQ(conversation->lastestMessageUId, stored->lastestMessageUId);
        EXPECT_EQ(conversation->jsonDict, nullptr);
    }

    auto elsewhere = newestDelivered[0].message->copy();
    elsewhere->targetId = "nobody";
    EXPECT_EQ(client().getConversationOfReceivedMessage(*elsewhere), nullptr);
    elsewhere->targetId.reset();
    EXPECT_EQ(client().getConversationOfReceivedMessage(*elsewhere), nullptr);
}

TEST_F(StoreTest, RefusedArgumentsNeverReachTheStore) {
    // A list of types the store holds nothing of is an empty list, not a refusal.
    const auto none = client().getConversationList({4});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    const std::vector<int> tooMany(VXIMClient::kMaxConversationTypes + 1, 1);
    EXPECT_FALSE(client().getConversationList({}).has_value());
    EXPECT_FALSE(client().getConversationList(tooMany).has_value());
    EXPECT_EQ(client().getUnreadCount(std::vector<int>{}), 0);
    EXPECT_EQ(client().getUnreadCount(tooMany), 0);
    EXPECT_EQ(client().getUnreadCountOfConversationList({}), 0);
    EXPECT_EQ(client().getUnreadCountOfConversationList(tooMany), 0);
    EXPECT_FALSE(client().clearConversations({}));
    EXPECT_FALSE(client().clearConversations(tooMany));

    EXPECT_EQ(client().getConversation(VXConversationTypePrivate, ""), nullptr);
    EXPECT_EQ(client().getConversation(VXConversationTypePrivate, "nobody"), nullptr);
    EXPECT_FALSE(client().conversationExists(VXConversationTypePrivate, ""));
    EXPECT_FALSE(client().conversationExists(VXConversationTypePrivate, "nobody"));
    EXPECT_TRUE(client().conversationExists(VXConversationTypePrivate, kPeer));
    EXPECT_FALSE(client().conversationExists(VXConversationTypeGroup, kPeer));
    EXPECT_FALSE(client().removeConversation(VXConversationTypePrivate, ""));
    EXPECT_FALSE(client().setConversationToTop(VXConversationTypePrivate, "", true));
    EXPECT_EQ(client().getUnreadCount(VXConversationTypePrivate, ""), 0);
    EXPECT_FALSE(client().clearMessages(VXConversationTypePrivate, ""));
    EXPECT_FALSE(client().clearMessagesUnreadStatus(VXConversationTypePrivate, ""));
    EXPECT_FALSE(client().getTextMessageDraft(VXConversationTypePrivate, "").has_value());
    EXPECT_FALSE(client().saveTextMessageDraft(VXConversationTypePrivate, "", "x"));
    EXPECT_FALSE(client().clearTextMessageDraft(VXConversationTypePrivate, ""));
    EXPECT_EQ(client().getMessage(987654321), nullptr);
    EXPECT_EQ(client().getMessageByUId("no-such-uid"), nullptr);
    EXPECT_EQ(client().getMessageByUId(""), nullptr);
    EXPECT_EQ(client().getMessageSendTime(987654321), 0);

    // Every conversation is still there.
    EXPECT_EQ(client().getConversationList({1, 3})->size(), 2u);
}

TEST_F(StoreTest, UnreadCountsAreTheStoresAndFallWhenAConversationIsRead) {
    // The synced messages others sent of counted kinds that are still unread: none of the
    // recruiter's, whom the seeker answered last; the group's last text.
    EXPECT_EQ(client().getUnreadCount(VXConversationTypePrivate, kPeer), 0);
    EXPECT_EQ(client().getUnreadCount(VXConversationTypeGroup, kGroup), 1);
    EXPECT_EQ(client().getUnreadCount({1}), 0);
    EXPECT_EQ(client().getUnreadCount({1, 3}), 1);
    EXPECT_EQ(client().getUnreadCountOfConversationList({1}), 0);
    EXPECT_EQ(client().getUnreadCountOfConversationList({1, 3}), 1);
    int listed = 0;
    const auto all = client().getConversationList({1, 2, 3, 4, 6, 7, 8});
    ASSERT_TRUE(all.has_value());
    for (const auto& conversation : *all) {
        listed += conversation->unreadMessageCount;
    }
    const int total = client().getTotalUnreadCount();
    EXPECT_EQ(total, listed);
    EXPECT_GE(total, 1);

    ASSERT_TRUE(client().clearMessagesUnreadStatus(VXConversationTypeGroup, kGroup));
    EXPECT_EQ(client().getUnreadCount(VXConversationTypeGroup, kGroup), 0);
    EXPECT_EQ(client().getUnreadCount({1, 3}), 0);
    EXPECT_EQ(client().getUnreadCountOfConversationList({1, 3}), 0);
    EXPECT_EQ(client().getTotalUnreadCount(), total - 1);
}

TEST_F(StoreTest, HistoryPagesBackFromTheNewestMessage) {
    const int count = client().getMessageCount(VXConversationTypePrivate, kPeer);
    ASSERT_GE(count, 10);

    const auto latest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 3);
    ASSERT_TRUE(latest.has_value());
    ASSERT_EQ(latest->size(), 3u);
    const auto& newest = latest->front();
    EXPECT_TRUE(isConfirmation(textOf(newest->content))) << textOf(newest->content);
    EXPECT_EQ(newest->messageDirection, VXMessageDirectionSend);
    EXPECT_EQ(newest->senderUserId, kUser);
    EXPECT_EQ(newest->targetId, kPeer);
    EXPECT_TRUE(isInvitation(textOf((*latest)[1]->content))) << textOf((*latest)[1]->content);
    EXPECT_EQ((*latest)[1]->messageDirection, VXMessageDirectionReceive);
    // Read: the seeker answered it.
    EXPECT_NE((*latest)[1]->receivedStatus, VXReceivedStatusUnread);

    // From -1 is from the newest; the next page starts below the oldest of the first.
    const auto fromNewest = client().getHistoryMessages(VXConversationTypePrivate, kPeer, -1, 3);
    ASSERT_TRUE(fromNewest.has_value());
    EXPECT_EQ(fromNewest->front()->messageId, newest->messageId);
    const auto rest = client().getHistoryMessages(VXConversationTypePrivate, kPeer, latest->back()->messageId, 100);
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(latest->size() + rest->size(), static_cast<size_t>(count));
    for (const auto& message : *rest) EXPECT_LT(message->messageId, latest->back()->messageId);

    const auto images = client().getHistoryMessages(VXConversationTypePrivate, kPeer, "VX:ImgMsg", -1, 100);
    ASSERT_TRUE(images.has_value());
    ASSERT_EQ(images->size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<VXImageMessage>(images->front()->content), nullptr);

    struct Refused {
        const char* targetId;
        int64_t oldest;
        int count;
    };
    for (const Refused& c : {Refused{kPeer, -2, 3}, Refused{kPeer, -1, 0}, Refused{kPeer, -1, -1}, Refused{"", -1, 3}}) {
        SCOPED_TRACE(std::string(c.targetId) + " " + std::to_string(c.oldest) + " " + std::to_string(c.count));
        EXPECT_FALSE(client().getHistoryMessages(VXConversationTypePrivate, c.targetId, c.oldest, c.count).has_value());
    }
    EXPECT_FALSE(client().getLatestMessages(VXConversationTypePrivate, kPeer, 0).has_value());

    // One message read back by id and by UID.
    const auto byId = client().getMessage(newest->messageId);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(textOf(byId->content), textOf(newest->content));
    ASSERT_TRUE(newest->messageUId.has_value());
    const auto byUId = client().getMessageByUId(*newest->messageUId);
    ASSERT_NE(byUId, nullptr);
    EXPECT_EQ(byUId->messageId, newest->messageId);
    EXPECT_EQ(client().getMessageSendTime(newest->messageId), newest->sentTime);
}

// An inserted own message is stored with the status it is given (a failed one stays failed,
// a sent one sent); another sender's message is stored as received with the status as its read
// status.
TEST_F(StoreTest, InsertedMessagesAreStoredWithTheirGivenStatus) {
    struct Case {
        std::optional<std::string> sender;
        unsigned status;
        unsigned direction;
        unsigned sentStatus;
        unsigned receivedStatus;
    };
    // The store keeps an own message under the user's id and as read.
    const Case cases[] = {
        {std::nullopt, VXSentStatusFailed, VXMessageDirectionSend, VXSentStatusFailed, VXReceivedStatusRead},
        {std::nullopt, VXSentStatusSent, VXMessageDirectionSend, VXSentStatusSent, VXReceivedStatusRead},
        {std::string(kUser), VXSentStatusSent, VXMessageDirectionSend, VXSentStatusSent, VXReceivedStatusRead},
        // Own, whatever the status: the user's id makes it one.
        {std::string(kUser), 1, VXMessageDirectionSend, 1, VXReceivedStatusRead},
        {std::string(kPeer), VXReceivedStatusRead, VXMessageDirectionReceive, VXSentStatusSending,
         VXReceivedStatusRead},
        {std::string(kPeer), VXReceivedStatusUnread, VXMessageDirectionReceive, VXSentStatusSending,
         VXReceivedStatusUnread},
        // A status of 10 or more makes it an own message, even with another sender.
        {std::string(kPeer), VXSentStatusSent, VXMessageDirectionSend, VXSentStatusSent, VXReceivedStatusRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender.value_or("(own)") + " " + std::to_string(c.status));
        const auto inserted = client().insertMessage(VXConversationTypePrivate, kPeer, c.sender, c.status,
                                                   VXTextMessage::messageWithContent("本地"));
        ASSERT_NE(inserted, nullptr);
        EXPECT_GT(inserted->messageId, 0);
        EXPECT_EQ(inserted->sentStatus, c.status);
        EXPECT_EQ(inserted->messageDirection, c.direction);
        const auto stored = client().getMessage(inserted->messageId);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->messageDirection, c.direction);
        EXPECT_EQ(stored->senderUserId, c.direction == VXMessageDirectionSend ? kUser : kPeer);
        EXPECT_EQ(stored->sentStatus, c.sentStatus);
        EXPECT_EQ(stored->receivedStatus, c.receivedStatus);
        EXPECT_EQ(stored->objectName, "VX:TxtMsg");
        EXPECT_EQ(textOf(stored->content), "本地");
    }

    const int before = client().getMessageCount(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(client().insertMessage(VXConversationTypePrivate, kPeer, std::nullopt, VXSentStatusSent,
                                   std::make_shared<VXTypingStatusMessage>()),
              nullptr);
    const auto unstored = client().insertMessage(VXConversationTypePrivate, kPeer, std::nullopt, VXSentStatusSent,
                                               VXReadReceiptMessage::notificationWithLastMessageSendTime(5));
    ASSERT_NE(unstored, nullptr);
    EXPECT_EQ(unstored->messageId, 0);
    EXPECT_EQ(unstored->objectName, "VX:ReadNtf");
    EXPECT_EQ(client().insertMessage(VXConversationTypePrivate, "", std::nullopt, VXSentStatusSent,
                                   VXTextMessage::messageWithContent("x")),
              nullptr);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), before);
}

TEST_F(StoreTest, RemoteHistoryComesFromTheServerAndIsNotStored) {
    struct Outcome {
        std::mutex mutex;
        std::optional<VXIMClient::VXMessageList> messages;
        std::optional<int> error;
        bool done() {
            std::lock_guard lock(mutex);
            return messages || error;
        }
    };
    const int stored = client().getMessageCount(VXConversationTypePrivate, kPeer);
    auto ask = [&](int64_t recordTime) {
        auto outcome = std::make_shared<Outcome>();
        client().getRemoteHistoryMessages(
            VXConversationTypePrivate, kPeer, recordTime, 3,
            [outcome](const VXIMClient::VXMessageList& messages) {
                std::lock_guard lock(outcome->mutex);
                outcome->messages = messages;
            },
            [outcome](int code) {
                std::lock_guard lock(outcome->mutex);
                outcome->error = code;
            });
        EXPECT_TRUE(kqx::testing::waitFor([&] { return outcome->done(); }));
        return outcome;
    };

    const auto newest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 1)->front();
    const auto before = ask(newest->sentTime);
    ASSERT_TRUE(before->messages.has_value());
    ASSERT_EQ(before->messages->size(), 3u);
    for (const auto& message : *before->messages) {
        EXPECT_LT(message->sentTime, newest->sentTime);
        EXPECT_EQ(message->targetId, kPeer);
        EXPECT_NE(message->content, nullptr);
    }
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), stored);

    // Signed out, the engine answers with an error at once or later, never with messages.
    client().logout();
    const auto refused = ask(newest->sentTime);
    EXPECT_FALSE(refused->messages.has_value());
    EXPECT_TRUE(refused->error.has_value());
}

class WatchRecorder : public VXWatchKitStatusDelegate, public Notes {
  public:
    void notifyWatchKitDeleteMessages(const std::vector<int64_t>& ids) override {
        add("delete " + std::to_string(ids.size()));
    }
    void notifyWatchKitClearMessages(int type, const std::string& targetId) override {
        add("clear " + std::to_string(type) + " " + targetId);
    }
    void notifyWatchKitClearUnReadStatus(int type, const std::string& targetId) override {
        add("read " + std::to_string(type) + " " + targetId);
    }
    void notifyWatchKitClearConversations(const std::vector<int>& types) override {
        add("clear types " + std::to_string(types.size()));
    }
};

TEST_F(StoreTest, ClearingMessagesIsAnnouncedOnlyWhenSomethingWasDeleted) {
    auto watch = std::make_shared<WatchRecorder>();
    client().setWatchKitStatusDelegate(watch);
    std::vector<std::pair<int, std::string>> posted;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kVXClearConversationMessagesNotification, [&](const base::Notification& notification) {
            EXPECT_EQ(notification.object, nullptr);
            posted.emplace_back(notification.value<int>("conversationType", -1),
                                notification.value<std::string>("targetId"));
        });

    ASSERT_GT(client().getMessageCount(VXConversationTypePrivate, kPeer), 0);
    EXPECT_TRUE(client().clearMessages(VXConversationTypePrivate, kPeer));
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), 0);
    EXPECT_EQ(posted, (std::vector<std::pair<int, std::string>>{{1, kPeer}}));

    // Nothing left to delete: the store still says yes, but nothing is announced.
    client().clearMessages(VXConversationTypePrivate, kPeer);
    EXPECT_EQ(posted.size(), 1u);
    client().clearMessages(VXConversationTypeGroup, "no-such-group");
    EXPECT_EQ(posted.size(), 1u);

    client().clearMessagesUnreadStatus(VXConversationTypeGroup, kGroup);
    client().deleteMessages({});
    client().clearConversations({3});
    EXPECT_EQ(watch->all(),
              (std::vector<std::string>{"clear 1 561207", "clear 1 561207", "clear 3 no-such-group", "read 3 800001",
                                        "delete 0", "clear types 1"}));
    base::NotificationCenter::defaultCenter().removeObserver(this);
    client().setWatchKitStatusDelegate(nullptr);
}

TEST_F(StoreTest, ConversationsAndMessagesChangeOnlyThroughValidCalls) {
    const auto latest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 1);
    ASSERT_TRUE(latest.has_value());
    ASSERT_EQ(latest->size(), 1u);
    const int64_t id = latest->front()->messageId;

    struct Change {
        const char* name;
        bool done;
        bool expected;
    };
    const Change changes[] = {
        {"extra", client().setMessageExtra(id, "已转发"), true},
        {"extra of id 0", client().setMessageExtra(0, "x"), false},
        {"empty extra", client().setMessageExtra(id, ""), false},
        {"received status", client().setMessageReceivedStatus(id, VXReceivedStatusListened), true},
        {"received status of id 0", client().setMessageReceivedStatus(0, 1), false},
        {"sent status", client().setMessageSentStatus(id, VXSentStatusRead), true},
        {"sent status of id -1", client().setMessageSentStatus(-1, 30), false},
        {"draft", client().saveTextMessageDraft(VXConversationTypePrivate, kPeer, "周五见"), true},
    };
    for (const Change& c : changes) EXPECT_EQ(c.done, c.expected) << c.name;
    const auto changed = client().getMessage(id);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->extra, "已转发");
    EXPECT_EQ(changed->receivedStatus, VXReceivedStatusListened);
    EXPECT_EQ(changed->sentStatus, VXSentStatusRead);
    EXPECT_EQ(client().getTextMessageDraft(VXConversationTypePrivate, kPeer), "周五见");
    EXPECT_EQ(client().getConversation(VXConversationTypePrivate, kPeer)->draft, "周五见");
    EXPECT_TRUE(client().saveTextMessageDraft(VXConversationTypePrivate, kPeer, std::nullopt));
    EXPECT_FALSE(client().getTextMessageDraft(VXConversationTypePrivate, kPeer).has_value());
    EXPECT_TRUE(client().saveTextMessageDraft(VXConversationTypePrivate, kPeer, "再说"));
    EXPECT_TRUE(client().clearTextMessageDraft(VXConversationTypePrivate, kPeer));
    EXPECT_FALSE(client().getTextMessageDraft(VXConversationTypePrivate, kPeer).has_value());

    const int count = client().getMessageCount(VXConversationTypePrivate, kPeer);
    EXPECT_TRUE(client().deleteMessages({id}));
    EXPECT_EQ(client().getMessage(id), nullptr);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), count - 1);

    // Removing the conversation keeps its messages; clearing the type takes both.
    EXPECT_TRUE(client().removeConversation(VXConversationTypePrivate, kPeer));
    EXPECT_EQ(client().getConversation(VXConversationTypePrivate, kPeer), nullptr);
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), count - 1);
    EXPECT_TRUE(client().clearConversations({1}));
    EXPECT_EQ(client().getMessageCount(VXConversationTypePrivate, kPeer), 0);
    EXPECT_GT(client().getMessageCount(VXConversationTypeGroup, kGroup), 0);
    const auto left = client().getConversationList({1, 3});
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front()->targetId, kGroup);
}

TEST(StoreReceiptStatusTest, ReadReceiptsOnlyInPrivateConversationsWhenSwitchedOn) {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    VXLocalConfiguration& configuration = VXLocalConfiguration::sharedInstance();
    for (bool open : {false, true}) {
        configuration.setIsOpenMessageReceipt(open);
        for (VXConversationType type : {VXConversationTypePrivate, VXConversationTypeDiscussion,
                                        VXConversationTypeGroup, VXConversationTypeCustomerService}) {
            EXPECT_EQ(client.getConversationMessageReceiptStatus(type), open && type == VXConversationTypePrivate)
                << open << " " << type;
        }
    }
    configuration.setIsOpenMessageReceipt(false);
}

}  // namespace
}  // namespace clienttest
