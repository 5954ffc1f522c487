// The records in which the engine hands data to the client library.
#include <gtest/gtest.h>

#include <memory>

#include "im/engine/ConversationRecord.h"
#include "im/engine/GroupRecord.h"
#include "im/engine/MessageRecord.h"

using Vexaro::ConversationRecord;
using Vexaro::MessageRecord;

// Null and empty are different inputs: null leaves the buffer as it is, while an empty text gives
// a real buffer holding just the terminator.
TEST(EngineRecords, ANewRecordHasEmptyBuffersAndSettingFromNullKeepsTheText) {
    MessageRecord record;
    EXPECT_EQ(record.content.Data(), nullptr);
    EXPECT_EQ(record.content.Length(), 0);

    record.content.SetString("{\"content\":\"hi\"}");
    // The cast passes a null of type const char*, the case under test.
    record.content.SetString(static_cast<const char*>(nullptr));
    EXPECT_EQ(record.content.ToString(), "{\"content\":\"hi\"}");

    record.senderId.SetString("");
    ASSERT_NE(record.senderId.Data(), nullptr);
    EXPECT_EQ(record.senderId.Length(), 0);
    EXPECT_EQ(record.senderId.Data()[0], '\0');
}

TEST(EngineRecords, AnArrayOfRecordsIsReleasedWithEveryBufferOfEveryRecord) {
    // The sanitiser's leak check proves that nothing stays behind.
    auto records = std::make_unique<ConversationRecord[]>(3);
    for (int i = 0; i < 3; ++i) {
        records[i].targetId.SetString("target-" + std::to_string(i));
        // Long texts make a shortened or shared buffer show up.
        records[i].title.SetString(std::string(1000, 't'));
        records[i].latestMessage.content.SetString(std::string(5000, 'c'));
        records[i].latestMessage.messageUId.SetString("uid");
    }
    // The copy is taken before the array goes and read afterwards, so it must own its buffers,
    // those of the nested latestMessage included.
    ConversationRecord copy = records[1];
    records.reset();
    EXPECT_EQ(copy.targetId.ToString(), "target-1");
    EXPECT_EQ(copy.latestMessage.content.Length(), 5000);
}

// Ids of 100 and names of 400 characters must survive both construction and copying without being
// cut to a fixed size.
TEST(EngineRecords, GroupRecordsCarryTextsOfAnyLengthWhole) {
    const Vexaro::GroupRecord group{std::string(100, 'g'), std::string(400, 'n')};
    const Vexaro::GroupRecord copy = group;
    EXPECT_EQ(copy.groupId.size(), 100u);
    EXPECT_EQ(copy.groupName.size(), 400u);
}
