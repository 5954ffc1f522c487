#pragma once

#include <optional>
#include <string>

// Who is typing, and the object name of the content being composed.
struct VXUserTypingStatus {
    VXUserTypingStatus() = default;
    VXUserTypingStatus(std::optional<std::string> userId, std::optional<std::string> contentType)
        : userId(std::move(userId)), contentType(std::move(contentType)) {}

    std::optional<std::string> userId;
    std::optional<std::string> contentType;
};
