#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXConversation.h"
#include "im/client/VXMessage.h"
#include "im/engine/ConversationRecord.h"
#include "im/engine/MessageRecord.h"

// The engine's records turned into the library's own. Texts of the engine are UTF-8 and may
// be absent (a buffer without data): they become nullopt (VXIMClient::convertDataBuffer).

// The fields every message read from the engine has: type, target, ids, direction, sender,
// statuses, times, object name and extra (as stored). The content, the UID and the final
// extra are left to the caller, as the store and the receive path differ there.
[[nodiscard]] std::shared_ptr<VXMessage> VXMessageFieldsFromRecord(const Vexaro::MessageRecord& record);

// A stored message: every field, the content decoded under its object name (none without a
// content text or an object name), the UID as stored.
[[nodiscard]] std::shared_ptr<VXMessage> VXStoredMessageFromRecord(const Vexaro::MessageRecord& record);

// A stored conversation with its last message; the last message's body parsed as JSON and
// decoded under its object name when it has a content text.
[[nodiscard]] std::shared_ptr<VXConversation> VXConversationFromRecord(const Vexaro::ConversationRecord& record);
