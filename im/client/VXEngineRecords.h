#pragma once

#include <memory>

class VXConversation;
class VXMessage;
class VXPublicServiceProfile;
struct VXDiscussion;

namespace Vexaro {
struct AccountRecord;
struct ConversationRecord;
struct DiscussionRecord;
struct MessageRecord;
struct UserRecord;
}  // namespace Vexaro

// The library's records made from the engine's: one mapping for every reader (listener
// adapters, store reads, the receive path).

// Every field of the record: the direction flag set gives 2 (received), clear 1 (sent); extra
// and messageUId absent when the record holds none; the content decoded through the mapper under
// the record's object name (nullptr when the name is not registered or the text cannot be read).
std::shared_ptr<VXMessage> VXMessageWithRecord(const Vexaro::MessageRecord& record);
// Whether the record carries a content text that is UTF-8.
bool VXRecordHasReadableContent(const Vexaro::MessageRecord& record);

// The conversation with its last message: the last message's body parsed as JSON (no
// dictionary when it is not JSON, nor when withJsonDict is false) and decoded as above, both
// only when it has a body.
std::shared_ptr<VXConversation> VXConversationWithRecord(const Vexaro::ConversationRecord& record,
                                                         bool withJsonDict = true);

// The discussion: member list split at "\n", statuses as they are.
std::shared_ptr<VXDiscussion> VXDiscussionWithRecord(const Vexaro::DiscussionRecord& record);

// The public service: id, name, portrait and type from the record, then its settings text applied.
std::shared_ptr<VXPublicServiceProfile> VXPublicServiceProfileWithRecord(const Vexaro::AccountRecord& record);
// The same from a stored public service (a user record of category 7 or 8).
std::shared_ptr<VXPublicServiceProfile> VXPublicServiceProfileWithRecord(const Vexaro::UserRecord& record);
