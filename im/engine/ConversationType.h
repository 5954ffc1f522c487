#pragma once

#include <cstdint>

// The conversation types, one number each, shared by the protocol, the store (its
// category_id) and the client library.
namespace Vexaro::conversation {

enum Type : int32_t {
    kPrivate = 1,
    kDiscussion = 2,
    kGroup = 3,
    kChatroom = 4,
    kCustomerService = 5,
    kSystem = 6,
    kAppPublicService = 7,
    kPublicService = 8,
};

// The first and last type, for range checks of outside values.
inline constexpr int32_t kFirst = kPrivate;
inline constexpr int32_t kLast = kPublicService;

// Discussions, groups and chatrooms: their messages name the conversation by its group id,
// and their settings live on the group row.
[[nodiscard]] constexpr bool IsGroupLike(int32_t type) {
    return type == kDiscussion || type == kGroup || type == kChatroom;
}

[[nodiscard]] constexpr bool IsPublicService(int32_t type) {
    return type == kAppPublicService || type == kPublicService;
}

}  // namespace Vexaro::conversation
