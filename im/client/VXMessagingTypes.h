#pragma once

#include "im/engine/ConversationType.h"

// The numeric kinds the messaging records carry; the values are the ones the engine stores.

enum VXConversationType : unsigned {
    VXConversationTypePrivate = Vexaro::conversation::kPrivate,
    VXConversationTypeDiscussion = Vexaro::conversation::kDiscussion,
    VXConversationTypeGroup = Vexaro::conversation::kGroup,
    VXConversationTypeChatroom = Vexaro::conversation::kChatroom,
    VXConversationTypeCustomerService = Vexaro::conversation::kCustomerService,
    VXConversationTypeSystem = Vexaro::conversation::kSystem,
    VXConversationTypeAppPublicService = Vexaro::conversation::kAppPublicService,
    VXConversationTypePublicService = Vexaro::conversation::kPublicService,
};

enum VXMessageDirection : unsigned {
    VXMessageDirectionSend = 1,
    VXMessageDirectionReceive = 2,
};

enum VXReceivedStatus : unsigned {
    VXReceivedStatusUnread = 0,
    VXReceivedStatusRead = 1,
    VXReceivedStatusListened = 2,
};

enum VXSentStatus : unsigned {
    VXSentStatusSending = 10,
    VXSentStatusFailed = 20,
    VXSentStatusSent = 30,
    VXSentStatusRead = 50,
};

// The engine's records carry the direction as a flag: zero is an own message.
constexpr VXMessageDirection VXMessageDirectionFromFlag(int flag) {
    return flag != 0 ? VXMessageDirectionReceive : VXMessageDirectionSend;
}
