/*
 * Checks that messages, conversations, users and discussions keep their data when they are
 * archived, copied or built from store rows. Most archive tests pass an object through roundTrip,
 * which writes it to memory and reads it back, and then compare fields. ArchivableNote serves as
 * the content inside messages and conversations. The class has to be registered with the archive
 * before reading an archive, and with the shared mapper before reading a row that names it. Unique
 * message ids are lost on these paths, so the tests check separately that they are absent.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "im/client/VXChatRoomInfo.h"
#include "im/client/VXConversation.h"
#include "im/client/VXDictionary.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXUserInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/ObjectArchive.h"
#include "tests/support/TestEnvironment.h"

namespace {

using base::archive::KeyedArchiver;
using base::archive::KeyedUnarchiver;

// A content that can be archived, with one field.
class ArchivableNote : public VXMessageContent, public base::archive::Coding {
    VX_MESSAGE_CONTENT_CLASS(ArchivableNote)
  public:
    // The mapper finds the class by this text. The store rows below and fullMessage repeat it
    // literally, so they have to change with it.
    static std::string getObjectName() { return "Test:Note"; }
    std::optional<std::string> text;

    // An absent text leaves the key out, so the body is "{}" and not a null value.
    [[nodiscard]] std::optional<std::string> encode() const override {
        nlohmann::json body = nlohmann::json::object();
        if (text) body["text"] = *text;
        return jsonData(body);
    }
    // decodeBody parses the text and passes the result on as a dictionary, so only the choice of
    // key is left to this class.
    void decodeWithData(const std::optional<std::string>& data) override {
        decodeBody(data, [this](const VXDictionary& body) { text = body.stringObjectForKey("text"); });
    }
    // Has to match the name that roundTrip gives to registerClass, because the unarchiver finds
    // the class by it. Both use className(), which keeps them equal.
    [[nodiscard]] std::string archiveClassName() const override { return className(); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeString(text, "text"); }
    // Uses the same key as encodeWithCoder; with different keys the text would be lost in the
    // round trip.
    void initWithCoder(KeyedUnarchiver& coder) override { text = coder.decodeString("text"); }
};

std::shared_ptr<ArchivableNote> note(std::string text) {
    auto content = std::make_shared<ArchivableNote>();
    content->text = std::move(text);
    return content;
}

template <class T>
std::shared_ptr<T> roundTrip(const base::archive::Coding& object) {
    // Done on each call so that no test depends on another having registered the class. It has to
    // come before the unarchiving, which creates the note by its class name.
    base::archive::registerClass<ArchivableNote>(ArchivableNote::className());
    auto data = KeyedArchiver::archivedDataWithRootObject(object);
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded here and the null returned below stops the caller at its own assertion.
    EXPECT_TRUE(data);
    if (!data) return nullptr;
    auto result = KeyedUnarchiver::unarchiveObjectWithData(*data);
    EXPECT_TRUE(result) << result.error;
    // Gives null if the root object is of another class, so callers check the pointer first.
    return result.template as<T>();
}

// Sets values that can be told apart, so that a dropped or swapped field shows up: the received
// and sent times, for example, differ only in their milliseconds, 456 and 123.
std::shared_ptr<VXMessage> fullMessage(int64_t messageId) {
    auto message = VXMessage::initWithType(VXConversationTypeGroup, "group7", VXMessageDirectionReceive,
                                           messageId, note("hello"));
    message->senderUserId = "u1";
    message->receivedStatus = VXReceivedStatusListened;
    message->sentStatus = VXSentStatusRead;
    message->receivedTime = 1'700'000'000'456;
    // Replaces the send time that initWithType took from the clock, which makes the value
    // independent of when the test runs.
    message->sentTime = 1'700'000'000'123;
    // Set by hand, because initWithType finds a name only if the content class is registered with
    // the mapper.
    message->objectName = "Test:Note";
    message->extra = "x";
    // Has to be set here: the later checks that it is absent would prove nothing if it had never
    // been present.
    message->messageUId = "5KQ1-AB";
    return message;
}

// Content and unique id are left to the caller, because the expected result differs between tests.
// EXPECT is used so that one run reports every field that differs.
void expectSameExceptUId(const VXMessage& a, const VXMessage& b) {
    EXPECT_EQ(a.conversationType, b.conversationType);
    EXPECT_EQ(a.targetId, b.targetId);
    EXPECT_EQ(a.messageId, b.messageId);
    EXPECT_EQ(a.messageDirection, b.messageDirection);
    EXPECT_EQ(a.senderUserId, b.senderUserId);
    EXPECT_EQ(a.receivedStatus, b.receivedStatus);
    EXPECT_EQ(a.sentStatus, b.sentStatus);
    EXPECT_EQ(a.receivedTime, b.receivedTime);
    EXPECT_EQ(a.sentTime, b.sentTime);
    EXPECT_EQ(a.objectName, b.objectName);
    EXPECT_EQ(a.extra, b.extra);
}

// --- Messages -------------------------------------------------------------------------------

class VXMessageArchiveTest : public ::testing::TestWithParam<int64_t> {};

// The ids cover zero, a negative one and values beyond 32 bits. Stored in a signed 32-bit field,
// (1 << 31) + 5 = 2147483653 would come back as -2147483643.
TEST_P(VXMessageArchiveTest, KeepsEveryFieldButTheUniqueId) {
    auto message = fullMessage(GetParam());
    auto read = roundTrip<VXMessage>(*message);
    ASSERT_NE(read, nullptr);
    expectSameExceptUId(*read, *message);
    EXPECT_EQ(read->messageId, GetParam());
    EXPECT_FALSE(read->messageUId.has_value());
    auto content = std::dynamic_pointer_cast<ArchivableNote>(read->content);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text, "hello");
}

INSTANTIATE_TEST_SUITE_P(MessageIds, VXMessageArchiveTest,
                         ::testing::Values(int64_t{0}, int64_t{7}, (int64_t{1} << 31) + 5,
                                           int64_t{5'000'000'000'123}, INT64_MAX, int64_t{-1}));

TEST(VXMessageTest, ArchivesThroughAFile) {
    auto message = fullMessage(int64_t{1} << 40);
    std::string path = kqx::testing::sandboxHome() + "/message.archive";
    // roundTrip is not used here, so the class has to be registered by hand before the file is
    // read.
    base::archive::registerClass<ArchivableNote>(ArchivableNote::className());
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(*message, path));
    auto read = KeyedUnarchiver::unarchiveObjectWithFile(path).as<VXMessage>();
    ASSERT_NE(read, nullptr);
    expectSameExceptUId(*read, *message);
    EXPECT_FALSE(read->messageUId.has_value());
}

TEST(VXMessageTest, AContentThatCannotBeArchivedIsLeftOut) {
    auto message = fullMessage(9);
    // This content cannot be archived. The message must still be written, and only its content
    // comes back as null.
    message->content = std::make_shared<VXUnknownMessage>();
    auto read = roundTrip<VXMessage>(*message);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->content, nullptr);
    expectSameExceptUId(*read, *message);
}

// Separates two kinds of failure: a valid archive of a user can be read but gives null when asked
// for as a message, while text that is no archive gives a failed result.
TEST(VXMessageTest, ArchivesThatAreNoMessageGiveNone) {
    auto user = VXUserInfo("u1", "Ann", std::nullopt);
    auto data = KeyedArchiver::archivedDataWithRootObject(user);
    ASSERT_TRUE(data);
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(*data).as<VXMessage>(), nullptr);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData("not an archive"));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(""));
}

TEST(VXMessageTest, ACopySharesEveryFieldButTheUniqueId) {
    auto message = fullMessage(int64_t{1} << 33);
    auto copy = message->copy();
    ASSERT_NE(copy, message);
    expectSameExceptUId(*copy, *message);
    // The two messages point to the same content object, so a change to it through one is seen
    // through the other.
    EXPECT_EQ(copy->content, message->content);
    EXPECT_FALSE(copy->messageUId.has_value());
    // Leaving the id out of the copy must not clear it in the original.
    EXPECT_EQ(message->messageUId, "5KQ1-AB");
}

// Needs ArchivableNote to be unknown to the mapper at the start, so no registration of it may come
// before the first message is made.
TEST(VXMessageTest, AnUnregisteredContentClassGivesNoObjectNameAndTheClockSendTime) {
    // The clock counts seconds and the message milliseconds. The time becomes 1700000000123.9 and
    // is cut, not rounded, to 1700000000123.
    base::Clock::setNow(1'700'000'000.1239);
    auto message =
        VXMessage::initWithType(VXConversationTypePrivate, "u2", VXMessageDirectionSend, 3, note("a"));
    EXPECT_FALSE(message->objectName.has_value());
    EXPECT_EQ(message->sentTime, 1'700'000'000'123);
    EXPECT_EQ(message->conversationType, VXConversationTypePrivate);
    EXPECT_EQ(message->targetId, "u2");
    EXPECT_EQ(message->messageDirection, VXMessageDirectionSend);
    EXPECT_EQ(message->messageId, 3);
    EXPECT_EQ(message->receivedTime, 0);
    EXPECT_FALSE(message->messageUId.has_value());

    // The clock moves to 1700000002.6239 seconds, which gives 1700000002623 after cutting.
    base::Clock::advance(2.5);
    // The only difference from the first message that affects the name: the same class now gets
    // "Test:Note".
    VXMessageMapper::sharedMapper().registerMessageType<ArchivableNote>();
    auto registered =
        VXMessage::initWithType(VXConversationTypePrivate, "u2", VXMessageDirectionSend, 4, note("b"));
    EXPECT_EQ(registered->objectName, "Test:Note");
    EXPECT_EQ(registered->sentTime, 1'700'000'002'623);

    // A message without content is allowed; it simply has no object name.
    auto empty = VXMessage::initWithType(VXConversationTypePrivate, "u2", VXMessageDirectionSend, 5, nullptr);
    EXPECT_FALSE(empty->objectName.has_value());
}

struct StoreRowCase {
    const char* name;
    const char* row;
    // Expected direction as a number: a true flag or 1 gives 2; false, null or a missing column
    // gives 1.
    unsigned direction;
    friend void PrintTo(const StoreRowCase& c, std::ostream* os) { *os << c.row; }
};

class VXMessageStoreRowTest : public ::testing::TestWithParam<StoreRowCase> {};

// Parses rows with only this column or none, so it also shows that a message can be built when the
// other columns are missing.
TEST_P(VXMessageStoreRowTest, ReadsTheDirectionFlag) {
    auto message = VXMessage::messageWithJSON(nlohmann::json::parse(GetParam().row));
    EXPECT_EQ(message->messageDirection, GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(Rows, VXMessageStoreRowTest,
                         ::testing::Values(StoreRowCase{"True", R"({"message_direction":true})", 2},
                                           StoreRowCase{"One", R"({"message_direction":1})", 2},
                                           StoreRowCase{"False", R"({"message_direction":false})", 1},
                                           StoreRowCase{"Absent", "{}", 1},
                                           StoreRowCase{"Null", R"({"message_direction":null})", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VXMessageTest, ReadsAStoreRow) {
    // Without this the row's object name would find no class and the content would be null, as
    // with "VX:Nobody" below.
    VXMessageMapper::sharedMapper().registerMessageType<ArchivableNote>();
    // Mixes column types on purpose: the id and the send status arrive as digits in texts and have
    // to become numbers, and 5000000000 does not fit in 32 bits. The content is JSON text inside
    // the JSON row, decoded by the class that object_name selects. The message_uid column is not
    // taken over.
    auto message = VXMessage::messageWithJSON(nlohmann::json::parse(R"({
        "conversation_category": 3, "target_id": "g1", "id": "5000000000", "message_direction": true,
        "sender_user_id": "u9", "read_status": 1, "send_status": "30", "receive_time": 1700000000456,
        "send_time": 1700000000123, "object_name": "Test:Note", "extra": "e", "content": "{\"text\":\"hi\"}",
        "message_uid": "ignored"})"));
    EXPECT_EQ(message->conversationType, VXConversationTypeGroup);
    EXPECT_EQ(message->targetId, "g1");
    EXPECT_EQ(message->messageId, 5'000'000'000);
    EXPECT_EQ(message->senderUserId, "u9");
    EXPECT_EQ(message->receivedStatus, VXReceivedStatusRead);
    EXPECT_EQ(message->sentStatus, VXSentStatusSent);
    EXPECT_EQ(message->receivedTime, 1'700'000'000'456);
    EXPECT_EQ(message->sentTime, 1'700'000'000'123);
    EXPECT_EQ(message->objectName, "Test:Note");
    EXPECT_EQ(message->extra, "e");
    EXPECT_FALSE(message->messageUId.has_value());
    auto content = std::dynamic_pointer_cast<ArchivableNote>(message->content);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text, "hi");

    // An unknown object name costs only the content; the rest of the row is still read.
    auto unknown = VXMessage::messageWithJSON(
        nlohmann::json::parse(R"({"object_name":"VX:Nobody","content":"{}","target_id":"g1"})"));
    EXPECT_EQ(unknown->content, nullptr);
    EXPECT_EQ(unknown->targetId, "g1");
}

// --- Conversations ----------------------------------------------------------------------------

struct DescriptionCase {
    const char* name;
    std::optional<std::string> title;
    std::optional<std::string> targetId;
    std::optional<std::string> objectName;
    std::optional<std::string> senderUserId;
    const char* expected;
    friend void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }
};

class VXConversationDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

// The description is built in a fixed order: title, target id, the four numbers, object name,
// sender. It ends at the first absent text, so without a title the result is "{}" although
// everything else is set.
TEST_P(VXConversationDescriptionTest, StopsAtTheFirstAbsentValue) {
    VXConversation conversation;
    conversation.conversationTitle = GetParam().title;
    conversation.targetId = GetParam().targetId;
    conversation.objectName = GetParam().objectName;
    conversation.senderUserId = GetParam().senderUserId;
    conversation.unreadMessageCount = 4;
    conversation.receivedTime = 1'700'000'000'456;
    conversation.sentTime = 1'700'000'000'123;
    // Equals 34359738368 in the expected texts, a value beyond 32 bits.
    conversation.lastestMessageId = int64_t{1} << 35;
    EXPECT_EQ(nlohmann::json::parse(conversation.description()), nlohmann::json::parse(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Conversations, VXConversationDescriptionTest,
    ::testing::Values(
        DescriptionCase{"NoTitle", std::nullopt, "t1", "VX:TxtMsg", "u1", "{}"},
        DescriptionCase{"TitleOnly", "Team", std::nullopt, "VX:TxtMsg", "u1",
                        R"({"conversationTitle":"Team"})"},
        DescriptionCase{
            "NoObjectName", "Team", "t1", std::nullopt, "u1",
            R"({"conversationTitle":"Team","targetId":"t1","unreadMessageCount":4,)"
            R"("receivedTime":1700000000456,"sentTime":1700000000123,"lastestMessageId":34359738368})"},
        DescriptionCase{
            "NoSender", "Team", "t1", "VX:TxtMsg", std::nullopt,
            R"({"conversationTitle":"Team","targetId":"t1","unreadMessageCount":4,)"
            R"("receivedTime":1700000000456,"sentTime":1700000000123,"lastestMessageId":34359738368,)"
            R"("objectName":"VX:TxtMsg"})"},
        DescriptionCase{
            "Everything", "Team", "t1", "VX:TxtMsg", "u1",
            R"({"conversationTitle":"Team","targetId":"t1","unreadMessageCount":4,)"
            R"("receivedTime":1700000000456,"sentTime":1700000000123,"lastestMessageId":34359738368,)"
            R"("objectName":"VX:TxtMsg","senderUserId":"u1"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VXConversationTest, ArchiveKeepsEveryFieldButTheLastUniqueId) {
    VXConversation conversation;
    conversation.conversationType = VXConversationTypeDiscussion;
    conversation.targetId = "d1";
    conversation.conversationTitle = "Team";
    conversation.unreadMessageCount = 12;
    conversation.isTop = true;
    conversation.receivedStatus = VXReceivedStatusRead;
    conversation.sentStatus = VXSentStatusFailed;
    conversation.receivedTime = 1'700'000'000'456;
    conversation.sentTime = 1'700'000'000'123;
    conversation.draft = "draft";
    conversation.objectName = "Test:Note";
    conversation.senderUserId = "u1";
    conversation.senderUserName = "Ann";
    // Equals 2147483649, just above the signed 32-bit range, so narrowing in the archive would
    // show.
    conversation.lastestMessageId = (int64_t{1} << 31) + 1;
    conversation.lastestMessage = note("last");
    conversation.jsonDict =
        std::make_shared<nlohmann::json>(nlohmann::json::parse(R"({"text":"last","n":[1,2]})"));
    // Set so that its absence after reading shows that the archive leaves it out.
    conversation.lastestMessageUId = "UID";

    auto read = roundTrip<VXConversation>(conversation);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->conversationType, conversation.conversationType);
    EXPECT_EQ(read->targetId, conversation.targetId);
    EXPECT_EQ(read->conversationTitle, conversation.conversationTitle);
    EXPECT_EQ(read->unreadMessageCount, 12);
    EXPECT_TRUE(read->isTop);
    EXPECT_EQ(read->receivedStatus, conversation.receivedStatus);
    EXPECT_EQ(read->sentStatus, conversation.sentStatus);
    EXPECT_EQ(read->receivedTime, conversation.receivedTime);
    EXPECT_EQ(read->sentTime, conversation.sentTime);
    EXPECT_EQ(read->draft, conversation.draft);
    EXPECT_EQ(read->objectName, conversation.objectName);
    EXPECT_EQ(read->senderUserId, conversation.senderUserId);
    EXPECT_EQ(read->senderUserName, conversation.senderUserName);
    EXPECT_EQ(read->lastestMessageId, conversation.lastestMessageId);
    auto last = std::dynamic_pointer_cast<ArchivableNote>(read->lastestMessage);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "last");
    ASSERT_NE(read->jsonDict, nullptr);
    // Compares the JSON values, since reading creates a new object behind the pointer.
    EXPECT_EQ(*read->jsonDict, *conversation.jsonDict);
    EXPECT_FALSE(read->lastestMessageUId.has_value());

    // Absent values have to stay absent: the dictionary comes back as null and the title as no
    // value, not as an empty object or text.
    VXConversation empty;
    auto emptyRead = roundTrip<VXConversation>(empty);
    ASSERT_NE(emptyRead, nullptr);
    EXPECT_EQ(emptyRead->jsonDict, nullptr);
    EXPECT_EQ(emptyRead->conversationTitle, std::nullopt);
}

TEST(VXConversationTest, ReadsAStoreRow) {
    VXMessageMapper::sharedMapper().registerMessageType<ArchivableNote>();
    // The unread count is given as digits in a text and is_top as 1, so both have to be converted.
    // The row has no column for the sender's name, which therefore stays absent.
    auto columns = nlohmann::json::parse(R"({
        "conversation_category": 1, "target_id": "u2", "conversation_title": "Bo", "unread_count": "3",
        "is_top": 1, "read_status": 1, "send_status": 30, "receive_time": 1700000000456, "send_time": 1700000000123,
        "draft_message": "d", "object_name": "Test:Note", "sender_user_id": "u2", "last_message_id": 8589934592,
        "content": "{\"text\":\"hi\"}"})");
    auto conversation = VXConversation::conversationWithProperties(columns);
    EXPECT_EQ(conversation->conversationType, VXConversationTypePrivate);
    EXPECT_EQ(conversation->targetId, "u2");
    EXPECT_EQ(conversation->conversationTitle, "Bo");
    EXPECT_EQ(conversation->unreadMessageCount, 3);
    EXPECT_TRUE(conversation->isTop);
    EXPECT_EQ(conversation->sentStatus, VXSentStatusSent);
    EXPECT_EQ(conversation->draft, "d");
    EXPECT_EQ(conversation->lastestMessageId, int64_t{1} << 33);
    EXPECT_FALSE(conversation->senderUserName.has_value());
    ASSERT_NE(conversation->jsonDict, nullptr);
    // The dictionary holds the complete row as it was passed in, with the content still as
    // undecoded text.
    EXPECT_EQ(*conversation->jsonDict, columns);
    auto last = std::dynamic_pointer_cast<ArchivableNote>(conversation->lastestMessage);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "hi");
}

// --- Users, discussions ---------------------------------------------------------------------------

TEST(VXUserInfoTest, ANamelessUserIsNamedAfterItsIdAndArchivedSo) {
    // With no name given, name() builds one from the id: "42" gives "user<42>". The archive stores
    // that result, so after reading it is the stored name and can no longer be told from a real
    // one.
    VXUserInfo user("42", std::nullopt, "p.png");
    EXPECT_EQ(user.name(), "user<42>");
    auto read = roundTrip<VXUserInfo>(user);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->storedName(), "user<42>");
    EXPECT_EQ(read->userId(), "42");
    EXPECT_EQ(read->portraitUri(), "p.png");

    // The detail class has to come back as itself; otherwise as<VXDetailUserInfo>() would give
    // null.
    VXDetailUserInfo detail("7", "Ann", std::nullopt);
    auto detailRead = roundTrip<VXDetailUserInfo>(detail);
    ASSERT_NE(detailRead, nullptr);
    EXPECT_EQ(detailRead->name(), "Ann");
}

TEST(VXUserInfoTest, DetailJsonHoldsTheName) {
    // The quote inside the name has to be escaped in the output, or the text could not be parsed
    // again. The JSON holds only the name, not the id.
    EXPECT_EQ(nlohmann::json::parse(*VXDetailUserInfo("7", "A\"nn", std::nullopt).jsonString()),
              nlohmann::json({{"name", "A\"nn"}}));
    EXPECT_EQ(nlohmann::json::parse(*VXDetailUserInfo("7", std::nullopt, std::nullopt).jsonString()),
              nlohmann::json({{"name", "user<7>"}}));
}

TEST(VXDiscussionTest, MemberTextSplitsAtLineFeeds) {
    EXPECT_EQ(VXDiscussion::memberIdListFromText("a\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    // An empty text gives one empty id and not an empty list, so the size of the result is 1 here.
    // A line feed at the end likewise adds an empty id.
    EXPECT_EQ(VXDiscussion::memberIdListFromText(""), (std::vector<std::string>{""}));
    EXPECT_EQ(VXDiscussion::memberIdListFromText("a\n"), (std::vector<std::string>{"a", ""}));
    // The last two arguments are the invite status and the push notification status; 1 and 0
    // differ, so swapping them would fail below.
    VXDiscussion discussion("d1", "Team", "u1", VXConversationTypeDiscussion, {"u1", "u2"}, 1, 0);
    EXPECT_EQ(discussion.conversationType, 2);
    EXPECT_EQ(discussion.inviteStatus, 1);
    EXPECT_EQ(discussion.pushMessageNotificationStatus, 0);
    EXPECT_EQ(discussion.memberIdList.size(), 2u);
}

}  // namespace
