/*
 * Checks payloads that are built and read by type and field name against the compiled protobuf
 * classes of the same schema. Bytes written on one side are parsed on the other, so a wrong field
 * name, number or type shows up as a missing value. The remaining tests fix what happens with
 * unknown names, mismatched kinds, broken bytes and a released environment.
 */
#include "im/engine/Payload.h"

#include <gtest/gtest.h>

#include "sandbox/payloads.pb.h"

namespace Vexaro {
namespace {

// Each test gets its own environment, which supplies the message types that payloads look up by
// name.
class PayloadTest : public ::testing::Test {
  protected:
    std::shared_ptr<const ProtocolEnvironment> environment_ = ProtocolEnvironment::Create();
};

TEST_F(PayloadTest, EveryTypeOfTheCatalogueIsRegistered) {
    ASSERT_NE(environment_, nullptr);
    for (const char* type :
         {"UpStreamMessage", "DownStreamMessage", "NotifyMsg", "SyncRequestMsg", "HistoryMessagesOuput", "ChrmPullMsg",
          "HistoryMessageInput", "GroupInput", "GroupHashOutput", "GetUserInfoOutput", "ChannelInfosInput",
          "ChannelInfoOutput", "ChannelInvitationInput", "QueryChatroomInfoOutput", "AddUnpushPeriodInput",
          "QueryUnpushPeriodOutput", "GetQNupTokenOutput", "GetQNdownloadUrlInput", "PullMpOutput", "MPFollowOutput",
          "DownUserExtendOutput"})
        EXPECT_TRUE(environment_->HasType(type)) << type;
    EXPECT_FALSE(environment_->HasType("NoSuchType"));
}

// What the engine writes by name is what the server's compiled classes read, and back.
TEST_F(PayloadTest, FieldsWrittenByNameMatchTheServersCompiledSchema) {
    Payload history(environment_, "HistoryMessagesOuput");
    history.SetInt64("syncTime", 1700000000123LL);
    // The view refers to the new list element inside history, so what is set through it appears
    // when history is serialized.
    PayloadView first = history.AddChild("list");
    first.SetString("fromUserId", "238514").SetInt("type", 3).SetString("content", "{\"content\":\"你好\"}");
    history.AddChild("list").SetString("msgId", "UID-2").SetInt("direction", 1);

    vexaro::HistoryMessagesOuput decoded;
    ASSERT_TRUE(decoded.ParseFromString(history.Serialize()));
    EXPECT_EQ(decoded.synctime(), 1700000000123LL);
    ASSERT_EQ(decoded.list_size(), 2);
    EXPECT_EQ(decoded.list(0).fromuserid(), "238514");
    EXPECT_EQ(decoded.list(0).type(), 3);
    // A field that was never set must stay absent, not be written as an empty text.
    EXPECT_FALSE(decoded.list(0).has_groupid());
    EXPECT_EQ(decoded.list(1).msgid(), "UID-2");

    vexaro::ChannelInfoOutput server;
    server.set_channelid("d1");
    server.add_firsttenuserids("a");
    server.add_firsttenuserids("b");
    const std::string bytes = server.SerializeAsString();
    Payload read(environment_, "ChannelInfoOutput");
    ASSERT_TRUE(read.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(read.GetString("channelId"), "d1");
    EXPECT_EQ(read.Count("firstTenUserIds"), 2);
    EXPECT_EQ(read.GetString("firstTenUserIds", 1), "b");
    EXPECT_EQ(read.Count("openStatus"), 0);
}

TEST_F(PayloadTest, AbsentUnknownAndWrongKindFieldsReadAsEmpty) {
    Payload message(environment_, "DownStreamMessage");
    // Zero bytes are a valid encoding of a message with no fields set, so parsing succeeds.
    ASSERT_TRUE(message.Parse(nullptr, 0));
    EXPECT_EQ(message.GetString("groupId"), "");
    EXPECT_EQ(message.GetInt64("dataTime"), 0);
    EXPECT_EQ(message.Count("msgId"), 0);
    // An unknown name, text for a number field and a number for a text field are each ignored
    // without breaking the chain, so nothing is serialized.
    message.SetString("noSuchField", "x").SetString("status", "not a number").SetInt("content", 5);
    EXPECT_EQ(message.Serialize(), "");
    EXPECT_FALSE(message.Child("list").IsValid());
    EXPECT_EQ(message.GetString("firstTenUserIds", 7), "");

    Payload unknown(environment_, "NoSuchType");
    EXPECT_FALSE(unknown.IsValid());
    unknown.SetString("content", "x");
    EXPECT_EQ(unknown.Serialize(), "");
    // The bytes are a well-formed one-byte text field. Parsing fails because the type is unknown,
    // not because of the input.
    EXPECT_FALSE(unknown.Parse(reinterpret_cast<const uint8_t*>("\x0a\x01x"), 3));
}

TEST_F(PayloadTest, BytesThatAreNotTheTypeFailAndLeaveTheMessageEmpty) {
    Payload message(environment_, "NotifyMsg");
    // Set beforehand to show that a failed parse also clears what the message held.
    message.SetInt("type", 1);
    const std::string garbage("\xff\xff\xff\xff\x0f\x08", 6);
    EXPECT_FALSE(message.Parse(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    EXPECT_EQ(message.Count("type"), 0);
    // A text field cut short.
    const std::string cut("\x1a\x10short", 7);
    // The length byte 0x10 announces 16 bytes, but only the five of "short" follow.
    EXPECT_FALSE(message.Parse(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()));
}

TEST_F(PayloadTest, APayloadOutlivesTheEnvironmentHandle) {
    Payload message(environment_, "AddUnpushPeriodInput");
    // Drops the fixture's handle while the payload is still in use. The payload has to keep alive
    // what its message type needs.
    environment_.reset();
    message.SetString("startTime", "22:00:00").SetInt("period", 480);
    vexaro::AddUnpushPeriodInput decoded;
    ASSERT_TRUE(decoded.ParseFromString(message.Serialize()));
    EXPECT_EQ(decoded.period(), 480);
}

}  // namespace
}  // namespace Vexaro
