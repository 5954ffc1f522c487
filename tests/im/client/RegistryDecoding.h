#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "im/client/VXMessageMapper.h"

// Decodes body as the receive path does: T registered under its object name, the content
// made by the registry. Fails the test when the registry gives no T.
template <class T>
std::shared_ptr<T> decodeThroughRegistry(const std::optional<std::string>& body) {
    auto& mapper = VXMessageMapper::sharedMapper();
    mapper.registerMessageType<T>();
    auto typed = std::dynamic_pointer_cast<T>(mapper.messageContentWithTypeIdentifier(T::getObjectName(), body));
    EXPECT_NE(typed, nullptr);
    return typed;
}
